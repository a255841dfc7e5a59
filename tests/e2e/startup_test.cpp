// Start-up on X servers that make it hard: a kill in the middle of the screen capture. The
// program leaves no shared memory behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/shm.h>

#include <fstream>
#include <sstream>

#include "harness.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

using namespace orvex::e2e;
using namespace std::chrono_literals;

// The System V shared-memory segments that process `pid` created and that still exist, whether
// or not they are already marked for removal.
std::vector<int> segmentsOf(pid_t pid) {
  std::ifstream table("/proc/sysvipc/shm");
  std::string line;
  std::getline(table, line);  // the column names
  std::vector<int> ids;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    long key = 0, creator = 0;
    int id = -1;
    std::string perms;
    unsigned long size = 0;
    if (fields >> key >> id >> perms >> size >> creator && creator == pid) ids.push_back(id);
  }
  return ids;
}

// Waits until none of `pid`'s segments is left; removes any that are, so a failing run does
// not leave them behind until the next reboot.
void expectNoSegmentLeft(pid_t pid) {
  EXPECT_TRUE(waitUntil([&] { return segmentsOf(pid).empty(); })) << "a shared-memory segment outlived the program";
  for (int id : segmentsOf(pid)) shmctl(id, IPC_RMID, nullptr);
}

TEST(Startup, KilledDuringTheCaptureItLeavesNoSegment) {
  XSessionOptions options;
  options.width = options.height = 8000;
  options.windowManager = false;
  XSession x(options);
  ASSERT_TRUE(x.ok()) << x.error();
  Process orvex = x.spawn({orvexBinary()});
  ASSERT_TRUE(waitUntil([&] { return !segmentsOf(orvex.pid()).empty() || !orvex.running(); }));
  ASSERT_TRUE(orvex.running()) << "the capture ended before it could be interrupted\n" << orvex.stderrText();
  kill(orvex.pid(), SIGTERM);
  EXPECT_EQ(orvex.waitExit(), 128 + SIGTERM);
  expectNoSegmentLeft(orvex.pid());
}

}  // namespace
