/*
 * Builds a zip archive in a memory buffer and returns its bytes. The entries are first registered
 * with the archive, closing it writes them into the buffer, and only then is the buffer read back.
 * Two owners release the libzip handles when a step throws.
 */
#include "app/base/zip_writer.h"

#include <zip.h>

#include <cstdio>
#include <memory>

#include "base/errors.h"

namespace app {

namespace {

// The message is complete before unwinding frees the archive, which may own the error passed in.
[[noreturn]] void fail(const std::string& what, zip_error_t* error) {
  throw base::StatusError("the spreadsheet cannot be written: " + what + ": " + zip_error_strerror(error), 500);
}

struct SourceRelease {
  // Drops one reference only; the source goes when the last holder lets go.
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};
struct ArchiveDiscard {
  void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

std::string zipArchive(const std::vector<ZipEntry>& entries, std::time_t modified) {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceRelease> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) fail("buffer", &error);
  zip_source_keep(buffer.get());  // the archive's close must leave the bytes to us
  std::unique_ptr<zip_t, ArchiveDiscard> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) {
    zip_source_free(buffer.get());  // the reference that zip_open_from_source did not take
    fail("archive", &error);
  }
  for (const auto& entry : entries) {
    // The last argument 0 leaves the bytes with the caller: libzip keeps a pointer to them, so
    // entries must stay unchanged until zip_close.
    zip_source_t* source = zip_source_buffer(archive.get(), entry.content.data(), entry.content.size(), 0);
    if (source == nullptr) fail(entry.name, zip_get_error(archive.get()));
    const zip_int64_t index = zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add takes over the source only when it succeeds.
      zip_source_free(source);
      fail(entry.name, zip_get_error(archive.get()));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    // The Unix mode belongs in the upper 16 bits of the attributes, hence the shift.
    if (zip_set_file_compression(archive.get(), i, ZIP_CM_DEFLATE, 6) < 0 ||
        zip_file_set_external_attributes(archive.get(), i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) < 0 ||
        zip_file_set_mtime(archive.get(), i, modified, 0) < 0)
      fail(entry.name, zip_get_error(archive.get()));
  }
  // A failed close leaves the archive open, so its owner still has to discard it.
  if (zip_close(archive.get()) < 0) fail("close", zip_get_error(archive.get()));
  archive.release();  // closed, and so freed

  zip_source_t* bytes = buffer.get();
  if (zip_source_open(bytes) < 0) fail("read", zip_source_error(bytes));
  std::string out;
  char chunk[65536];
  for (zip_int64_t n; (n = zip_source_read(bytes, chunk, sizeof chunk)) > 0;)
    out.append(chunk, static_cast<std::size_t>(n));
  zip_source_close(bytes);
  return out;
}

}  // namespace app
