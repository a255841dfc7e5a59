// Whether the tests run under Wine, whose GDI+ draws without antialiasing and leaves out some of
// what real GDI+ does; checks that need those are skipped under it, and only there.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

inline bool underWine() {
#ifdef _WIN32
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}
