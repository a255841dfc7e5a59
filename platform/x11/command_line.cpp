/*
 * Answers the command line before the display is touched. Exactly one argument that is a help or
 * version flag prints on stdout and yields 0. Anything else after the program name prints a
 * complaint and the usage on stderr and yields 2.
 */
#include "platform/x11/command_line.h"

#include <cstdio>
#include <string_view>

#include "app/version.h"

namespace {

constexpr const char* kUsage = "Usage: orvex [--help | --version]\n";

constexpr const char* kHelp =
    "\n"
    "Takes one screenshot of an X11 screen: the screen freezes, you frame a window (click)\n"
    "or a region (drag), annotate it, and save, copy or pin it; Esc ends without one.\n"
    "Bind it to a key, Print say, in your desktop's keyboard shortcuts (see orvex(1)).\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "\n"
    "Exit status: 0 when done or cancelled, 1 when the session cannot be captured\n"
    "(no X display, or a Wayland session), 2 for a wrong argument.\n";

}  // namespace

std::optional<int> handleCommandLine(int argc, char** argv) {
  // With no arguments the result is empty, so main goes on to run the program.
  if (argc <= 1) return std::nullopt;
  const std::string_view arg = argv[1];
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && (arg == "--version" || arg == "-V")) {
    std::fputs("orvex " ORVEX_VERSION_TEXT "\n", stdout);
    return 0;
  }
  // Only a lone argument is named as unknown; with two or more, the complaint is about the count.
  if (argc == 2)
    std::fprintf(stderr, "orvex: unknown argument '%s'\n", argv[1]);
  else
    std::fputs("orvex: takes one argument at most\n", stderr);
  std::fputs(kUsage, stderr);
  return 2;
}
