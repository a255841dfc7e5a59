// Ends with the status its argument names, after saying so: the Windows tests' runner must hand
// both to ctest, or a failing test under Wine would pass unseen.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int status = argc > 1 ? std::atoi(argv[1]) : 0;
  std::printf("exit status %d\n", status);
  return status;
}
