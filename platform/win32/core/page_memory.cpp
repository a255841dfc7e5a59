#include "ui/page_memory.h"

#include <windows.h>

// Committed pages come zeroed. Large pages would need a privilege users do not hold.
void* allocatePages(size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void freePages(void* pages, size_t size) {
  (void)size;  // a release frees the whole reservation
  if (pages) VirtualFree(pages, 0, MEM_RELEASE);
}
