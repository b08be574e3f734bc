#pragma once
// A zip archive made in memory through libzip: entries deflated, names marked
// as UTF-8, made by Unix with mode 0644, all with one modification time, so
// that the same entries and time always give the same bytes.
#include <ctime>
#include <string>
#include <vector>

namespace app {

struct ZipEntry {
  std::string name;
  std::string content;
};

// The archive's bytes, entries in the given order. A failure of libzip (which
// only runs out of memory here) throws base::StatusError with status 500.
std::string zipArchive(const std::vector<ZipEntry>& entries, std::time_t modified);

}  // namespace app
