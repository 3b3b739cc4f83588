/*
 * The library's exported entry points, called by the host camera HAL.
 *
 * Lifecycle. Start once before the first frame, Process once per preview frame, Stop at the end. Start creates the
 * one algorithm object and reads the debug switches (system parameters vendor.debug.tresk.close, .dump, .usesoft,
 * read only here: a change takes effect at the next Start). A second Start keeps the object, re-reads the switches
 * and clears only the last frame's result. Process without an object (before Start, after Stop) returns false and
 * does nothing else. Stop destroys the object; a second Stop does nothing.
 *
 * Kept from frame to frame, between Start and Stop: per camera combination a short history of measured offsets and
 * a stored offset, the software homography and the match records. The histories of every other combination are
 * emptied on the first frame of a new combination, those of main-tele and main-wide by a frame without a preview
 * size, and all of them by Stop. Nothing of a FovParamIn is kept: the library uses the record, its matching images
 * and the matcher only during the Process call that received them. The object keeps its copy of the matcher,
 * though, until the next frame with a preview size replaces it or Stop destroys it, so whatever the callable
 * captures is released only then.
 *
 * Threading. The library starts no thread and takes no lock. Start, Process and Stop must come from one thread, or
 * be serialised by the host; the matcher runs synchronously inside Process, on the calling thread, and Process
 * returns only after it. Calls from different threads are fine as long as they never overlap.
 *
 * Calls from the matcher. The matcher runs in the middle of a frame, so the three functions called from inside it
 * (on the same thread) do not reach the object under that frame:
 *   Stop     is deferred: it logs "Stop(), called from the matcher during Process, deferred until it returns" (Info)
 *            and the object is destroyed when the running Process returns, after the frame has been answered in
 *            out as usual (or when an exception leaves Process). The outer Process returns true; the next Process
 *            finds no object and returns false, until a Start.
 *   Start    is refused: false, with the Error line "Start(), called from the matcher during Process, refused";
 *            nothing else happens (the switches are not re-read, a deferred Stop stays deferred).
 *   Process  is refused: false, with the Error line "Process(), called from the matcher during Process, refused";
 *            its records are not touched and its matcher is not called.
 *
 * Time. Process is synchronous: it returns when the frame is answered, on the caller's thread, and the matcher runs
 * inside it. The library's own part of a worst-case frame (1600 rows, filter path, the whole RANSAC budget) took
 * about 0.3 ms on the x86-64 development machine (docs/benchmarks.md; bench/worst_frame.cpp measures it on the
 * device), so nearly all of a preview frame's time (33 ms at 30 frames per second) is the matcher's: its budget is
 * the frame time the HAL can spare minus that. The library sets no deadline and does not interrupt a slow matcher.
 *
 * Stack: the large match records live in the algorithm object, not on the stack; a worst-case frame uses at most
 * about 22 KB of the calling thread's stack on x86-64 and 25 KB on aarch64 (release builds, the matcher's own use
 * not included; tests/bounded_stack_test.cpp measures it), so a 64 KB thread stack is enough. glibc on aarch64
 * creates no thread with a stack below 128 KB (its PTHREAD_STACK_MIN; a smaller pthread_attr_setstacksize fails),
 * so there the 64 KB figure holds with the device's C library only.
 *
 * Exceptions. The library throws none of its own and catches none. Two kinds can leave Process: whatever the matcher
 * throws, and std::bad_alloc from an allocation of the frame (a handful per frame: the lists of the filter chain and
 * the RANSAC stage, an entry of the offset history). Either passes through to the host after the library's copy of
 * the matcher has been destroyed (and a Stop the matcher made has been carried out). That frame is not answered:
 * out.valid keeps the host's value and out.calib may already hold the input's copy, so out must not be used. The
 * object stays usable: the histories and stored offsets are those of the earlier frames (the aborted frame adds no
 * measurement; a full history may have lost its oldest entry), the software homography and the pair records may
 * hold partial results until the next frame's RANSAC stage rewrites them. A host that catches the exception goes
 * on with the next frame, which is answered normally, or with Stop, which frees everything.
 *
 * The answer. Process returns true whenever the object exists, whatever the frame's outcome: true does not mean
 * that the frame produced an offset. The frame's outcome is out.valid: 1 when out.calib.item[cropId].xOffset /
 * yOffset hold the crop offset for this frame, in sensor pixels of the crop camera (cropId 0 for main and tele, 1
 * whenever the wide camera takes part). The offset is the measured one, smoothed over the recent frames of the
 * combination, or the combination's stored offset when this frame could not be measured. valid 0: no offset; the
 * frame had no preview size, no matcher, an unknown camera pair, aperture mode in main-wide, or nothing measured
 * and nothing stored. The reason is in the log (tag "TreskAlgo").
 *
 * ABI. The records use fixed-width types only, but the matcher is a std::function passed by value: the host must
 * be built with the same C++ standard library, and the same ABI of it, as the library. Supported pairings: clang
 * with libc++ (the device toolchain) and GCC with libstdc++ (a development machine), the same on both sides. The
 * build records the library's standard library in interface/tresk_algo_stdlib.h, installed beside this header, and
 * this header stops the compilation of a host on another one with an #error that names both; the CMake package
 * refuses such a project at find_package already. The
 * three names are exported unmangled (extern "C"); the library's SONAME libtresk_algo.so.MAJOR carries the major
 * version of interface/tresk_algo_version.h.
 */
#ifndef INTERFACE_TRESK_ALGO_API_H
#define INTERFACE_TRESK_ALGO_API_H

#include "interface/fov_param.h"
#include "interface/tresk_algo_stdlib.h"
#include "interface/tresk_matcher.h"

/*
 * The host compiles with the C++ standard library the library was built with (see ABI above), or not at all: with
 * another one it would link, pass a std::function the library cannot call, and never see its matcher run.
 */
#if defined(_LIBCPP_VERSION)
#define TRESK_ALGO_HOST_STDLIB TRESK_ALGO_STDLIB_LIBCXX
#elif defined(__GLIBCXX__)
#define TRESK_ALGO_HOST_STDLIB TRESK_ALGO_STDLIB_LIBSTDCXX
#else
#define TRESK_ALGO_HOST_STDLIB 0
#endif
#if TRESK_ALGO_HOST_STDLIB != TRESK_ALGO_BUILT_STDLIB
#if TRESK_ALGO_BUILT_STDLIB == TRESK_ALGO_STDLIB_LIBSTDCXX && TRESK_ALGO_HOST_STDLIB == TRESK_ALGO_STDLIB_LIBCXX
#error "tresk_algo was built with libstdc++, this code compiles with libc++: build the host with libstdc++"
#elif TRESK_ALGO_BUILT_STDLIB == TRESK_ALGO_STDLIB_LIBCXX && TRESK_ALGO_HOST_STDLIB == TRESK_ALGO_STDLIB_LIBSTDCXX
#error "tresk_algo was built with libc++, this code compiles with libstdc++: build the host with libc++"
#elif TRESK_ALGO_BUILT_STDLIB == TRESK_ALGO_STDLIB_LIBSTDCXX
#error "tresk_algo was built with libstdc++, this code compiles with another C++ standard library"
#else
#error "tresk_algo was built with libc++, this code compiles with another C++ standard library"
#endif
#elif defined(_LIBCPP_ABI_VERSION) && _LIBCPP_ABI_VERSION != TRESK_ALGO_BUILT_LIBCXX_ABI
#error "tresk_algo was built with libc++ of another ABI version (_LIBCPP_ABI_VERSION) than this code uses"
#endif

#define TRESK_EXPORT __attribute__((visibility("default")))

extern "C" {
/* Creates the one algorithm object if needed and reads the debug switches; false when it cannot be created. */
TRESK_EXPORT bool Start();
/*
 * Runs one preview frame with the host's matcher (interface/tresk_matcher.h); false only when no algorithm object
 * exists. The answer is in out (see above).
 */
TRESK_EXPORT bool Process(HalCamera::FovParamIn &in, TreskMatcher matcher, HalCamera::FovParamOut &out);
/* Destroys the algorithm object, if any. */
TRESK_EXPORT void Stop();
}

#endif // INTERFACE_TRESK_ALGO_API_H
