#pragma once
// A zip package (the container of an xlsx workbook) on libzip: entries read
// with a size cap counted while they inflate, entries replaced, added or
// removed, and the changes committed through libzip's temporary file and
// rename. Entries left alone are copied unchanged, compressed bytes and all.
#include <cstddef>
#include <list>
#include <string>
#include <vector>

struct zip;

namespace pyModra::xlsx {

// No part of a workbook that we read may inflate beyond this.
inline constexpr std::size_t kMaxPartBytes = std::size_t{256} << 20;

class ZipPackage {
 public:
  enum class Mode { read, update };

  // XlsxError with libzip's reason when the file is no zip archive or cannot be opened.
  ZipPackage(const std::string& path, Mode mode);
  // Drops uncommitted changes.
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  bool has(const std::string& name) const;
  std::vector<std::string> names() const;
  // XlsxError for a missing or damaged entry and for one beyond cap bytes.
  std::string read(const std::string& name, std::size_t cap = kMaxPartBytes) const;
  // Adds the entry or replaces its content (compressed anew).
  void put(const std::string& name, std::string content);
  void remove(const std::string& name);
  // Writes the changed archive (update mode only). XlsxError when that fails;
  // the file is then as it was.
  void commit();

 private:
  std::string reason() const;

  std::string path_;
  struct zip* archive_ = nullptr;
  std::list<std::string> buffers_;  // contents put, alive until the commit
};

}  // namespace pyModra::xlsx
