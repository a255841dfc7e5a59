/*
 * Maps anonymous private read-write pages, asks for huge pages, and unmaps them; a failed mapping
 * gives nullptr.
 */
#include "ui/page_memory.h"

#include <sys/mman.h>

void* allocatePages(size_t size) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // The result is not checked, so a refused hint still returns the mapping.
  madvise(p, size, MADV_HUGEPAGE);
  return p;
}

void freePages(void* pages, size_t size) {
  if (pages) munmap(pages, size);
}
