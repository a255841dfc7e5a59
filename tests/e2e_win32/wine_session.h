// Wine for the Windows program's end-to-end tests, on a harness XSession.
//
// The prefix lies in the Windows build tree and is made once (wineboot), under a lock, by
// whichever run needs it first; Wine manages its windows itself there (see makePrefix). Wine's
// server, desktop and clipboard start with the session's first program and belong to the
// session's X server; the session ends them when it ends.
// Programs run with Wine's home folder in the prefix, never the user's.
#pragma once

#include <string>
#include <vector>

#include "harness.h"

namespace orvex::e2e {

// The Windows build whose programs the tests run ($ORVEX_WINDOWS_BUILD, else the one the tests
// were configured with), and its programs.
std::string windowsBuildDir();
std::string windowsOrvex();
std::string windowsScene();

class WineSession {
 public:
  WineSession(XSession& x, std::string prefix);
  ~WineSession();
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // A Windows program (a path on this machine) under Wine on the session's X server.
  Process spawn(const std::string& exe, std::vector<std::string> args = {});
  // The Windows name of a path on this machine (Wine's drive Z: is the root).
  static std::string windowsPath(const std::string& path);

 private:
  bool makePrefix();
  bool wineManagesWindows() const;
  void runToTheEnd(std::vector<std::string> argv, const std::string& what);
  EnvList env() const;
  XSession& x_;
  std::string prefix_;
  std::string error_;
};

}  // namespace orvex::e2e
