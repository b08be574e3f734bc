/*
 * Reads and changes the entries of a zip archive through one libzip handle, which lives from the
 * constructor to the commit or the destructor. What put and remove change stays pending in that
 * handle, and the bytes given to put are owned here because libzip reads them only while it writes
 * the archive. A successful commit ends the object's use, since the handle is then gone. Failures
 * surface as XlsxError, with libzip's own reason where it has one.
 */
#include "pyModra/xlsx/zipPackage.h"

#include <zip.h>

#include "pyModra/xlsx/XlsxError.h"

namespace pyModra::xlsx {

namespace {
constexpr zip_uint32_t kDeflateLevel = 1;
}  // namespace

ZipPackage::ZipPackage(const std::string& path, Mode mode) : path_(path) {
  int code = 0;
  // Update mode passes no ZIP_CREATE, so a missing file is an error there too.
  archive_ = zip_open(path.c_str(), mode == Mode::read ? ZIP_RDONLY : 0, &code);
  if (archive_ == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object and must be copied before zip_error_fini releases it.
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw XlsxError(why);
  }
}

ZipPackage::~ZipPackage() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::string ZipPackage::reason() const { return zip_error_strerror(zip_get_error(archive_)); }

bool ZipPackage::has(const std::string& name) const { return zip_name_locate(archive_, name.c_str(), 0) >= 0; }

std::vector<std::string> ZipPackage::names() const {
  std::vector<std::string> out;
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    // libzip gives no name for an entry whose deletion is still pending, so such entries drop out
    // of the list.
    if (name != nullptr) out.emplace_back(name);
  }
  return out;
}

std::string ZipPackage::read(const std::string& name, std::size_t cap) const {
  zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
  if (file == nullptr) throw XlsxError("the part <" + name + "> cannot be opened: " + reason());
  std::string content;
  char buffer[1 << 16];
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0) {
      const std::string why = zip_error_strerror(zip_file_get_error(file));
      zip_fclose(file);
      throw XlsxError("the part <" + name + "> cannot be read: " + why);
    }
    if (got == 0) break;
    // Checked before the append, so content never grows past cap; a part of exactly cap bytes
    // still passes.
    if (content.size() + static_cast<std::size_t>(got) > cap) {
      zip_fclose(file);
      throw XlsxError("the part <" + name + "> inflates to more than " + std::to_string(cap) + " bytes");
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  zip_fclose(file);
  return content;
}

void ZipPackage::put(const std::string& name, std::string content) {
  // The last argument 0 of zip_source_buffer leaves the bytes with us, uncopied. A list never
  // moves its strings as it grows, so the pointers of earlier puts stay valid.
  buffers_.push_back(std::move(content));
  const std::string& data = buffers_.back();
  zip_source_t* source = zip_source_buffer(archive_, data.data(), data.size(), 0);
  if (source == nullptr) throw XlsxError("the part <" + name + "> cannot be written: " + reason());
  // Must be asked before the add, after which the name exists in either case.
  const bool replaces = has(name);
  const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // The archive takes over the source only when the add succeeds.
    zip_source_free(source);
    throw XlsxError("the part <" + name + "> cannot be written: " + reason());
  }
  // Sheet XML repeats itself so much that deflate's higher levels spend many
  // times as long for a few per cent of size. libzip ignores a level when the
  // method named equals the entry's former one (deflate for a replaced entry,
  // "default" for a new one), so each gets the other name of deflate.
  const zip_int32_t method = replaces ? ZIP_CM_DEFAULT : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), method, kDeflateLevel) < 0) {
    throw XlsxError("the part <" + name + "> cannot be written: " + reason());
  }
}

void ZipPackage::remove(const std::string& name) {
  const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
  if (index < 0) return;
  if (zip_delete(archive_, static_cast<zip_uint64_t>(index)) < 0) {
    throw XlsxError("the part <" + name + "> cannot be removed: " + reason());
  }
}

void ZipPackage::commit() {
  if (zip_close(archive_) < 0) throw XlsxError("the workbook cannot be saved: " + reason());
  // zip_close frees the handle only on success; after a failure it is still ours and the
  // destructor discards it.
  archive_ = nullptr;
  buffers_.clear();
}

}  // namespace pyModra::xlsx
