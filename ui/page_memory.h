// Page memory: large zeroed buffers straight from the system, for full-screen pictures.
//
// A buffer of megabytes pays a page fault per 4 KiB page on its first touch, which decides the
// time to the first frame; pages from the system come zeroed without a pass over them, and
// where the system has them, huge pages cut the faults.
#pragma once

#include <cstddef>

// `size` (> 0) zeroed bytes, or nullptr when the system has none to give. Free them with
// freePages and the same size.
[[nodiscard]] void* allocatePages(size_t size);
void freePages(void* pages, size_t size);
