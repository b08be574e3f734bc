#pragma once
// One run of the program: command line, data, translation, solve and the result files.
#include <iosfwd>
#include <string>
#include <vector>

namespace modra {

struct ProgramIo {
  std::istream& in;   // the data text with -data-stdin
  std::ostream& out;  // progress lines
  std::ostream& err;  // what went wrong when the exit code is not 0
};

// The exit code: 0 when the result files were written (also for model errors,
// which the messages file reports), 2 for a command line that cannot be run,
// 1 when the result files cannot be written.
int runModra(const std::vector<std::string>& args, ProgramIo io);

}  // namespace modra
