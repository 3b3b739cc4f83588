// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Recording the stop signals, and ending by one.
 */
#include "tools/output/stop_signals.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace TreskTools {
namespace {

const int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t gStopSignal = 0;

void RecordStop(int sig)
{
    gStopSignal = sig;
}

} // namespace

void CatchStopSignals()
{
    for (int sig : STOP_SIGNALS) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = RecordStop;
        (void)sigemptyset(&action.sa_mask);
        action.sa_flags = 0; /* no SA_RESTART: a wait for the workers returns at once to look at the signal */
        (void)sigaction(sig, &action, nullptr);
    }
}

int StopSignal()
{
    return gStopSignal;
}

std::string SignalText(int sig)
{
    return "signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
}

void ResetStopSignals()
{
    for (int sig : STOP_SIGNALS) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == RecordStop) {
            (void)std::signal(sig, SIG_DFL);
        }
    }
}

void EndBySignal(int sig)
{
    (void)std::fflush(nullptr);
    (void)std::signal(sig, SIG_DFL);
    (void)raise(sig);
    _exit(128 + sig); /* only if the signal did not end the process */
}

} // namespace TreskTools
