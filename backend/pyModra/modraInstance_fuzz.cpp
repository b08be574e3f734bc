// The reader of instance texts with any text, unpacking into a fresh jobs
// folder: files land only inside the job's folder, every refusal is a
// ModraException.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/paths.h"
#include "pyModra/ModraException.h"
#include "pyModra/ModraInstance.h"

namespace {

// One jobs folder for the whole run, emptied after each input.
const std::filesystem::path& jobs() {
  static const std::filesystem::path folder = base::makeTempDir("modra_instance_fuzz_");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::filesystem::create_directories(jobs() / "job");
  try {
    pyModra::ModraInstance instance;
    instance.writeModraInstance(jobs().string() + "/", text);
  } catch (const pyModra::ModraException&) {
  }
  for (const auto& entry : std::filesystem::directory_iterator(jobs())) {
    if (entry.path().filename() != "job" || entry.is_symlink() || !entry.is_directory()) __builtin_trap();
  }
  std::filesystem::remove_all(jobs() / "job");
  return 0;
}
