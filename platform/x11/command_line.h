// The command line. ORVEX is started from a key and takes no arguments; --help and --version are
// answered without touching the display.
#pragma once

#include <optional>

// Answers the arguments before anything else happens. --help (-h) and --version (-V) print on
// stdout and give exit code 0; any other argument, or more than one, prints the usage on stderr
// and gives 2. Without arguments nothing is printed and the result is empty: the program runs.
[[nodiscard]] std::optional<int> handleCommandLine(int argc, char** argv);
