// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Version of the library's interface and behaviour. The build reads these numbers and the development marker: the
 * shared library's SONAME carries the major number (libtresk_algo.so.MAJOR), its file name the three numbers, and
 * the installed package, the pkg-config files, bundle.json and the identity string (TreskAlgoIdentity in
 * interface/tresk_algo_identity.h) the whole version text.
 *
 * Between releases the marker below is defined and the version reads MAJOR.MINOR.PATCH-dev, the release being
 * prepared: a build from between releases never claims a release number. A release removes that one line
 * (CHANGELOG.md says how a release is made).
 */
#ifndef INTERFACE_TRESK_ALGO_VERSION_H
#define INTERFACE_TRESK_ALGO_VERSION_H

#define TRESK_ALGO_VERSION_MAJOR 1
#define TRESK_ALGO_VERSION_MINOR 1
#define TRESK_ALGO_VERSION_PATCH 0

#define TRESK_ALGO_VERSION_TEXT_(number) #number
#define TRESK_ALGO_VERSION_TEXT(number) TRESK_ALGO_VERSION_TEXT_(number)
#define TRESK_ALGO_VERSION_NUMBERS                                                                                     \
    TRESK_ALGO_VERSION_TEXT(TRESK_ALGO_VERSION_MAJOR)                                                                  \
    "." TRESK_ALGO_VERSION_TEXT(TRESK_ALGO_VERSION_MINOR) "." TRESK_ALGO_VERSION_TEXT(TRESK_ALGO_VERSION_PATCH)
/* "1.1.0-dev" between releases, "1.1.0" for the release itself. */
#ifdef TRESK_ALGO_VERSION_PRERELEASE
#define TRESK_ALGO_VERSION_STRING TRESK_ALGO_VERSION_NUMBERS "-" TRESK_ALGO_VERSION_PRERELEASE
#else
#define TRESK_ALGO_VERSION_STRING TRESK_ALGO_VERSION_NUMBERS
#endif

#endif // INTERFACE_TRESK_ALGO_VERSION_H
