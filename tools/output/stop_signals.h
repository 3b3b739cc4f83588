// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * A tool asked to stop (SIGTERM from a batch scheduler or kill, SIGINT from the terminal, SIGHUP when it closes)
 * stops its workers and marks its output folder incomplete before it goes, instead of dying with workers that write
 * on. The handler only records the signal; the tool looks at it between steps, and at the end ends the way the
 * signal would have ended it, so that its caller sees the usual status (143 for SIGTERM in a shell).
 */
#ifndef TOOLS_OUTPUT_STOP_SIGNALS_H
#define TOOLS_OUTPUT_STOP_SIGNALS_H

#include <string>

namespace TreskTools {

/* Catches the stop signals that were not ignored when the tool started (a command started with nohup keeps them). */
void CatchStopSignals();
/* The signal that asked the tool to stop; 0 while none has. */
int StopSignal();
/* "signal 15 (Terminated)". */
std::string SignalText(int sig);
/* The stop signals' default actions again: in a worker, which its parent stops by sending it SIGTERM. */
void ResetStopSignals();
/* Ends the process by `sig` with its default action, its output flushed first. */
[[noreturn]] void EndBySignal(int sig);

} // namespace TreskTools

#endif // TOOLS_OUTPUT_STOP_SIGNALS_H
