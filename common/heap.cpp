/*
 * On glibc, raises malloc's mmap and trim thresholds once per process; elsewhere the call does
 * nothing.
 */
#include "common/heap.h"

#include <cstdlib> // defines __GLIBC__ on glibc
#ifdef __GLIBC__
#include <malloc.h>
#endif

void keepFreedHeap() {
#ifdef __GLIBC__
    [[maybe_unused]] static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        return true;
    }();
#endif
}
