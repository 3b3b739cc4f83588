// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Replaced global operator new and delete: every allocation of the binary, the library's objects included (they
 * are linked in statically), passes through here and is counted.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace TreskBench {
namespace {

// Running totals for the whole process that are never reset; a scope measures by subtracting its
// starting values. Relaxed order is enough, because the counters guard no other data.
std::atomic<uint64_t> gAllocCount {0};
std::atomic<uint64_t> gAllocBytes {0};
std::atomic<bool> gTrace {false};

void *Allocate(size_t size)
{
    gAllocCount.fetch_add(1, std::memory_order_relaxed);
    gAllocBytes.fetch_add(size, std::memory_order_relaxed);
    if (gTrace.load(std::memory_order_relaxed)) {
        // Printed with C stdio, because building a std::string here would call operator new and
        // re-enter this function.
        std::fprintf(stderr, "alloc %zu bytes\n", size);
    }
    // malloc(0) may return null, which would look like a failure below, while operator new must
    // return a usable pointer even for size 0.
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

AllocStats Now()
{
    AllocStats stats;
    stats.count = gAllocCount.load(std::memory_order_relaxed);
    stats.bytes = gAllocBytes.load(std::memory_order_relaxed);
    return stats;
}

} // namespace

AllocScope::AllocScope() : start_(Now())
{
}

AllocScope::~AllocScope() = default;

AllocStats AllocScope::Stats() const
{
    const AllocStats now = Now();
    AllocStats stats;
    // The totals only grow, so the difference counts what came after construction. Stats may be
    // called repeatedly.
    stats.count = now.count - start_.count;
    stats.bytes = now.bytes - start_.bytes;
    return stats;
}

void TraceAllocations(bool on)
{
    gTrace.store(on, std::memory_order_relaxed);
}

} // namespace TreskBench

void *operator new(size_t size)
{
    return TreskBench::Allocate(size);
}

void *operator new[](size_t size)
{
    return TreskBench::Allocate(size);
}

void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    TreskBench::gAllocCount.fetch_add(1, std::memory_order_relaxed);
    // Failure is reported as malloc's null; an exception leaving this noexcept function would end
    // the program.
    return std::malloc(size == 0 ? 1 : size);
}

void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    TreskBench::gAllocCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void *block) noexcept
{
    // Every block comes from malloc, so free is its match. Releases are not subtracted from the
    // totals.
    std::free(block);
}

void operator delete[](void *block) noexcept
{
    std::free(block);
}

void operator delete(void *block, size_t) noexcept
{
    std::free(block);
}

void operator delete[](void *block, size_t) noexcept
{
    std::free(block);
}
