// The browser build's allocator gives nothing back to a system: trimming its heap is a
// no-op there.
#pragma once
#include_next <malloc.h>

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif
static inline int malloc_trim(size_t pad) {
    (void)pad;
    return 0;
}
#ifdef __cplusplus
}
#endif
