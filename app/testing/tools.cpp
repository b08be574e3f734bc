/*
 * Runs an external program to completion for a test and returns its exit code and captured output.
 * Both entry points resolve the name through the same lookup, so a tool that is reported present
 * is the one that gets run.
 */
#include "app/testing/tools.h"

#include <chrono>
#include <fstream>

#include "base/childProcess.h"
#include "base/paths.h"

namespace app::testing {

namespace {
// A name with a slash is a path; others are looked up on PATH.
std::filesystem::path programOf(const std::string& name) {
  if (name.find('/') != std::string::npos) return std::filesystem::exists(name) ? name : "";
  return base::findProgram(name);
}
}  // namespace

bool hasTool(const std::string& name) { return !programOf(name).empty(); }

ToolRun runTool(const std::vector<std::string>& argv, const std::string& input) {
  ToolRun run;
  // An empty argv throws std::out_of_range here.
  const auto program = programOf(argv.at(0));
  if (program.empty()) return run;
  base::ChildProcess child({.argv = argv, .program = program, .stdinMode = base::StreamMode::pipe});
  auto output = child.communicate(input, {}, std::chrono::minutes(3));
  if (output.timedOut) child.killTree(std::chrono::milliseconds(200), std::chrono::seconds(5));
  // A timeout reports -2, distinct from the -1 of a program not found.
  run.exitCode = output.timedOut ? -2 : child.wait();
  run.out = std::move(output.out);
  run.err = std::move(output.err);
  return run;
}

}  // namespace app::testing
