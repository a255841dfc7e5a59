// The command line: --help and --version answer and end, anything else is a usage error. None of
// them may reach for the display: they run here with DISPLAY unset, where a program that tried
// would refuse with exit code 1.
#include <gtest/gtest.h>

#include "app/version.h"
#include "harness.h"

namespace {

using namespace orvex::e2e;

TEST(CommandLine, EachArgumentGivesItsExitCodeAndItsTextWithoutTheDisplay) {
  struct Row {
    std::vector<std::string> args;
    int code;
    std::string out;  // what stdout starts with; "" for nothing at all
    std::string err;  // what stderr starts with; "" for nothing at all
  };
  const std::string usage = "Usage: orvex [--help | --version]\n";
  const std::string version = "orvex " ORVEX_VERSION_TEXT "\n";
  const Row rows[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"--frobnicate"}, 2, "", "orvex: unknown argument '--frobnicate'\n" + usage},
      {{"help"}, 2, "", "orvex: unknown argument 'help'\n" + usage},
      // The clipboard's serving mode is the program's own business: typed, it is unknown.
      {{"--serve-clipboard"}, 2, "", "orvex: unknown argument '--serve-clipboard'\n" + usage},
      {{""}, 2, "", "orvex: unknown argument ''\n" + usage},
      {{"--help", "--version"}, 2, "", "orvex: takes one argument at most\n" + usage},
  };
  for (const Row& row : rows) {
    std::vector<std::string> argv = {"env", "-u", "DISPLAY", orvexBinary()};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    Process orvex = Process::spawn(argv);
    ASSERT_TRUE(orvex.started()) << orvex.error();
    const std::string what = "orvex " + (row.args.empty() ? "" : row.args[0]);
    EXPECT_EQ(orvex.waitExit(), row.code) << what << "\n" << orvex.stderrText();
    std::string out;
    for (const std::string& line : orvex.stdoutLines()) out += line + "\n";
    if (row.out == version) {
      EXPECT_EQ(out, version) << what << ": the version is one line";
    } else {
      EXPECT_EQ(out.substr(0, row.out.size()), row.out) << what;
      if (row.out.empty()) {
        EXPECT_EQ(out, "") << what;
      }
    }
    EXPECT_EQ(orvex.stderrText(), row.err) << what;
  }
}

}  // namespace
