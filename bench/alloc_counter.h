// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * Heap allocations of the benchmark binary, counted by its replaced global operator new.
 */
#ifndef BENCH_ALLOC_COUNTER_H
#define BENCH_ALLOC_COUNTER_H

#include <cstddef>
#include <cstdint>

namespace TreskBench {

struct AllocStats {
    uint64_t count = 0; /* calls of any operator new */
    uint64_t bytes = 0; /* bytes they asked for */
};

/* Counts the allocations made while it lives (the counter is global: one instance at a time). */
class AllocScope {
public:
    AllocScope();
    ~AllocScope();
    AllocScope(const AllocScope &) = delete;
    AllocScope &operator=(const AllocScope &) = delete;
    AllocStats Stats() const;

private:
    AllocStats start_;
};

/* While `on`, every allocation's size is also printed to standard error (to find where they come from). */
void TraceAllocations(bool on);

} // namespace TreskBench

#endif // BENCH_ALLOC_COUNTER_H
