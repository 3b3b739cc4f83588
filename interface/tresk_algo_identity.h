// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The identity of the library a host has loaded: version, source commit and built-in tuning, as one line of text.
 *
 * The same text is in the library file, so a build can be told apart without running it: `strings
 * libtresk_algo.so.1 | grep '^tresk_algo '` prints it, and `readelf -n` shows it as the FDO packaging-metadata note
 * (owner FDO, JSON with name, version, commit, tuning and tuningHash), which core-dump tools also read.
 */
#ifndef INTERFACE_TRESK_ALGO_IDENTITY_H
#define INTERFACE_TRESK_ALGO_IDENTITY_H

extern "C" {
/*
 * "tresk_algo VERSION commit COMMIT tuning NAME HASH", for example
 * "tresk_algo 1.1.0-dev commit 0123456789ab tuning default a38f5440eeb65fec":
 *   VERSION  TRESK_ALGO_VERSION_STRING of interface/tresk_algo_version.h when the library was built ("-dev" between
 *            releases);
 *   COMMIT   the first 12 hex digits of the source tree's git commit, with "-dirty" when the tree had uncommitted
 *            changes, or "unknown" for a build outside a git checkout;
 *   NAME     the tuning the library ships: "default" (DEFAULT_TUNING of base/tuning.h) or the name of the tuning
 *            file the build was configured with; HASH the hash of its values (TRESK_SHIPPED_TUNING_HASH).
 * A static string: never freed, the same on every call, callable from any thread at any time, before Start and
 * after Stop too. Exported under the symbol version TRESK_ALGO_1.1: a host that calls it does not load with a 1.0
 * library (the dynamic linker names the missing version), a host that does not keeps loading with either.
 */
__attribute__((visibility("default"))) const char *TreskAlgoIdentity();
}

#endif // INTERFACE_TRESK_ALGO_IDENTITY_H
