// The modelling-language program: see run.h and commandLine.h.
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "modra/run.h"
#include "modra/shutdown.h"

// SIGPIPE is ignored first, so that a write to a closed pipe returns an error instead of ending
// the process.
int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  modra::shutdown::install();
  std::vector<std::string> args(argv + 1, argv + argc);
  return modra::runModra(args, {std::cin, std::cout, std::cerr});
}
