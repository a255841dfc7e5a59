/*
 * Keeps a process-wide list of live tokens: each start-up hands out the next token, counting from
 * 1, and records it. Shutdown removes one token, and reset forgets them all.
 */
#include "annotation/gdip/gdip_runtime.h"

#include <algorithm>
#include <vector>

int gdiplusStatus = 0;

namespace {
constexpr int kOk = 0;
constexpr int kInvalidParameter = 2;
std::vector<GdipToken> liveTokens;
GdipToken nextToken = 1;
}  // namespace

int gdiplusStartup(GdipToken& token) {
  token = nextToken++;
  liveTokens.push_back(token);
  return kOk;
}

int gdiplusShutdown(GdipToken token) {
  const auto it = std::find(liveTokens.begin(), liveTokens.end(), token);
  // A token shut down twice is refused the second time.
  if (it == liveTokens.end()) return kInvalidParameter;
  liveTokens.erase(it);
  return kOk;
}

int gdiplusLiveTokens() { return static_cast<int>(liveTokens.size()); }

void resetGdiplusRuntime() {
  liveTokens.clear();
  gdiplusStatus = kOk;
}
