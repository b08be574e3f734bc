#include "carvantaCore/geo/matrixCache.h"

#include <libdeflate.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "base/rounding.h"
#include "base/sha256.h"

namespace carvantaCore {

namespace fs = std::filesystem;

namespace {

constexpr const char* kModule = "matrixCache";

// ---------------------------------------------------------------- SQLite

class Connection {
 public:
  // A link is never followed: the cache must not rewrite and trim a database that is not its own.
  explicit Connection(const std::string& fileName, bool readOnly = false) : readOnly_(readOnly) {
    const int mode = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(fileName.c_str(), &db_, mode | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
      std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      throw std::runtime_error(text);
    }
    sqlite3_busy_timeout(db_, kMatrixCacheBusyTimeoutMs);
  }
  ~Connection() { sqlite3_close(db_); }
  Connection(Connection&& other) noexcept : db_(other.db_), readOnly_(other.readOnly_) { other.db_ = nullptr; }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection& operator=(Connection&&) = delete;

  sqlite3* handle() const { return db_; }
  // The file is read-only: reads take no note of their use and expired entries stay.
  bool readOnly() const { return readOnly_; }
  [[noreturn]] void fail() const { throw std::runtime_error(sqlite3_errmsg(db_)); }

  // A statement without parameters; rows it gives are dropped.
  void exec(const char* sql) const {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
  }

  // The same for the set-up statements of a connection. Switching a new file to
  // WAL (or creating its table) while another process does the same can report
  // SQLITE_BUSY without waiting; such a statement is tried again within the busy
  // time-out.
  void execWaiting(const char* sql) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMatrixCacheBusyTimeoutMs);
    for (;;) {
      int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) return;
      if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) fail();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
};

// A prepared statement with bound parameters.
class Statement {
 public:
  Statement(const Connection& db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) db.fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, const std::string& text) {
    check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int i, double value) {
    check(sqlite3_bind_double(stmt_, i, value));
    return *this;
  }
  Statement& bind(int i, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, i, value));
    return *this;
  }
  Statement& bindBlob(int i, const std::string& bytes) {
    check(sqlite3_bind_blob64(stmt_, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
  }

  // True when a row is ready, false when the statement is done.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.fail();
  }
  double realColumn(int i) const { return sqlite3_column_double(stmt_, i); }
  std::int64_t intColumn(int i) const { return sqlite3_column_int64(stmt_, i); }
  // Valid until the statement steps again or ends.
  std::string_view blobView(int i) const {
    const void* p = sqlite3_column_blob(stmt_, i);
    int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
  }

 private:
  void check(int rc) const {
    if (rc != SQLITE_OK) db_.fail();
  }
  const Connection& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void makeFolderOf(const std::string& fileName) {
  fs::path folder = fs::absolute(fs::path(fileName)).parent_path();
  if (!folder.empty()) fs::create_directories(folder);
}

// Whether the cache file is read-only (its owner may not write it: a file the user protected is
// not written, whoever runs the backend). Throws when the path is a symbolic link, no regular file
// or another user's: the cache then stays out of use.
bool readOnlyFile(const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0) {
    if (errno == ENOENT) return false;  // made by the connection
    throw std::runtime_error(fileName + ": " + std::strerror(errno));
  }
  if (S_ISLNK(st.st_mode)) throw std::runtime_error(fileName + " is a symbolic link");
  if (!S_ISREG(st.st_mode)) throw std::runtime_error(fileName + " is not a regular file");
  if (st.st_uid != ::getuid())
    throw std::runtime_error(fileName + " belongs to another user (uid " + std::to_string(st.st_uid) + ")");
  return (st.st_mode & S_IWUSR) == 0;
}

// A connection to the cache file. The folder, the file and the table are made
// again when someone removed them while the process runs; a read-only file is
// only read.
Connection connect(const std::string& fileName) {
  makeFolderOf(fileName);
  const bool readOnly = readOnlyFile(fileName);
  Connection db(fileName, readOnly);
  if (!readOnly) {
    db.execWaiting("PRAGMA journal_mode=WAL");
    db.execWaiting(kMatrixCacheTable);
  }
  return db;
}

// ---------------------------------------------------------------- zlib

std::string compress(std::string_view text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                     static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) throw std::runtime_error(std::string("zlib: ") + zError(rc));
  out.resize(size);
  return out;
}

// zlib's own inflate: slower, but it names the fault of a stream it cannot read.
std::string zlibDecompress(std::string_view bytes) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw std::runtime_error("zlib: cannot start inflate");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  out.resize(bytes.size() * 4 + 1024);
  int rc = Z_OK;
  while (rc == Z_OK) {
    if (zs.total_out == out.size()) out.resize(out.size() * 2);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + zs.total_out);
    zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
    rc = inflate(&zs, Z_NO_FLUSH);
  }
  std::size_t produced = zs.total_out;
  std::string message = zs.msg ? zs.msg : zError(rc);
  inflateEnd(&zs);
  if (rc != Z_STREAM_END)
    throw std::runtime_error("Error " + std::to_string(rc) + " while decompressing data: " + message);
  out.resize(produced);
  return out;
}

// The text of a stored stream (zlib format, as zlib writes it), inflated in one
// call into a buffer that grows until the text fits: the stream does not say
// its length. The buffer is not cleared first; only what the inflater wrote is
// read.
class Inflated {
 public:
  explicit Inflated(std::string_view bytes) {
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!inflater) throw std::runtime_error("zlib: cannot start inflate");
    std::size_t capacity = std::max<std::size_t>(bytes.size() * 4, 1 << 16);
    for (;;) {
      buffer_ = allocate(capacity);
      if (!buffer_) throw std::bad_alloc();
      const libdeflate_result rc =
          libdeflate_zlib_decompress(inflater.get(), bytes.data(), bytes.size(), buffer_.get(), capacity, &size_);
      if (rc == LIBDEFLATE_SUCCESS) return;
      if (rc != LIBDEFLATE_INSUFFICIENT_SPACE) break;
      capacity *= 2;
    }
    // A stream that cannot be read: zlib says why (or, should it read what the
    // fast inflater refused, gives the text).
    fallback_ = zlibDecompress(bytes);
    buffer_.reset();
  }
  std::string_view text() const {
    return buffer_ ? std::string_view(buffer_.get(), size_) : std::string_view(fallback_);
  }

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  using Buffer = std::unique_ptr<char, Free>;
  // A text of many megabytes: in huge pages where the system offers them, which
  // spares a page fault per 4 KiB written (about a quarter of the inflate time).
  static Buffer allocate(std::size_t capacity) {
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (capacity < kHuge) return Buffer(static_cast<char*>(std::malloc(capacity)));
    const std::size_t rounded = (capacity + kHuge - 1) / kHuge * kHuge;
    Buffer b(static_cast<char*>(std::aligned_alloc(kHuge, rounded)));
    if (b) madvise(b.get(), rounded, MADV_HUGEPAGE);  // advice only: a refusal changes nothing
    return b;
  }
  Buffer buffer_;
  std::size_t size_ = 0;
  std::string fallback_;
};

}  // namespace

double systemSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

MatrixCache::MatrixCache(std::string fileName, MatrixCacheOptions options)
    : fileName_(std::move(fileName)),
      maxAge_(options.maxAgeDays * 86400),
      maxEntries_(options.maxEntries),
      logger_(options.logger),
      clock_(options.clock ? std::move(options.clock) : std::function<double()>(systemSeconds)) {
  connect(fileName_);
}

void MatrixCache::warn(const std::string& message) const {
  if (logger_) logger_->warning(kModule, message);
}

double MatrixCache::now() const { return clock_(); }

bool MatrixCache::read(const std::string& key, const std::function<void(std::string_view)>& decode) {
  try {
    Connection db = connect(fileName_);
    double created = 0;
    double time = 0;
    std::optional<Inflated> text;
    std::string fault;
    // The note of this use rewrites the whole row: it is written by a connection
    // of its own on a thread of its own while the text is inflated and decoded
    // here (neither touches the database).
    std::exception_ptr touchFault;
    std::jthread touch;
    auto touchEntry = [&] {
      try {
        Connection own(fileName_);
        Statement(own, "UPDATE matrices SET lastUsed=? WHERE key=?").bind(1, time).bind(2, key).step();
      } catch (...) {
        touchFault = std::current_exception();
      }
    };
    {
      Statement select(db, "SELECT created, data FROM matrices WHERE key=?");
      select.bind(1, key);
      if (!select.step()) return false;
      created = select.realColumn(0);
      time = now();
      if (time - created <= maxAge_) {
        if (!db.readOnly() && sqlite3_threadsafe()) touch = std::jthread(touchEntry);
        // Inflated straight from the row, without a copy of the stored bytes.
        try {
          text.emplace(select.blobView(1));
        } catch (const std::exception& e) {
          fault = e.what();
        }
      }
    }
    if (time - created > maxAge_) {
      if (!db.readOnly()) Statement(db, "DELETE FROM matrices WHERE key=?").bind(1, key).step();
      return false;
    }
    if (!db.readOnly() && !sqlite3_threadsafe()) touchEntry();
    try {
      if (text) decode(text->text());
    } catch (const std::exception& e) {
      fault = e.what();
      if (fault.empty()) fault = "unreadable entry";
    }
    if (touch.joinable()) touch.join();
    if (!text && fault.empty()) fault = "unreadable entry";
    if (!fault.empty()) {
      // A corrupt entry would fail every later read too: drop it (unless a fresh
      // download has replaced it in the meantime).
      if (!db.readOnly())
        Statement(db, "DELETE FROM matrices WHERE key=? AND created=?").bind(1, key).bind(2, created).step();
      warn("read failed - " + fault);
      return false;
    }
    if (touchFault) std::rethrow_exception(touchFault);
    return true;
  } catch (const std::exception& e) {
    warn(std::string("read failed - ") + e.what());
    return false;
  }
}

std::optional<base::Json> MatrixCache::get(const std::string& key) {
  std::optional<base::Json> value;
  base::Json decoded;
  if (read(key, [&](std::string_view text) { decoded = base::parseJson(text); })) value = std::move(decoded);
  return value;
}

void MatrixCache::write(const std::string& key, std::string_view jsonText) {
  try {
    double time = now();
    std::string bytes = compress(jsonText);
    Connection db = connect(fileName_);
    db.exec("BEGIN IMMEDIATE");
    try {
      Statement(db, "INSERT OR REPLACE INTO matrices VALUES (?, ?, ?, ?)")
          .bind(1, key)
          .bind(2, time)
          .bind(3, time)
          .bindBlob(4, bytes)
          .step();
      Statement(db, "DELETE FROM matrices WHERE created < ?").bind(1, time - maxAge_).step();
      Statement(db, "DELETE FROM matrices WHERE key NOT IN (SELECT key FROM matrices ORDER BY lastUsed DESC LIMIT ?)")
          .bind(1, maxEntries_)
          .step();
      db.exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  } catch (const std::exception& e) {
    warn(std::string("write failed - ") + e.what());
  }
}

void MatrixCache::put(const std::string& key, const base::Json& value) {
  std::string text;
  try {
    text = base::writeCanonical(value, false);
  } catch (const std::exception& e) {
    warn(std::string("write failed - ") + e.what());
    return;
  }
  write(key, text);
}

std::int64_t MatrixCache::size() const {
  const bool readOnly = readOnlyFile(fileName_);
  Connection db(fileName_, readOnly);
  if (!readOnly) db.execWaiting("PRAGMA journal_mode=WAL");
  Statement count(db, "SELECT COUNT(*) FROM matrices");
  count.step();
  return count.intColumn(0);
}

std::shared_ptr<MatrixCache> openConfiguredCache(const base::Json& conf, Logger* logger) {
  auto member = [&](const char* name) { return conf.is_object() ? conf.value(name, base::Json()) : base::Json(); };
  base::Json use = member("matrixCache");
  base::Json file = member("matrixCacheFile");
  if (use.is_boolean() && !use.get<bool>()) return nullptr;
  if (!file.is_string() || file.get<std::string>().empty()) return nullptr;
  std::string fileName = file.get<std::string>();
  try {
    MatrixCacheOptions options;
    base::Json maxAge = member("matrixCacheMaxAge"), maxEntries = member("matrixCacheMaxEntries");
    if (!maxAge.is_null()) options.maxAgeDays = maxAge.get<double>();
    if (!maxEntries.is_null()) options.maxEntries = maxEntries.get<std::int64_t>();
    options.logger = logger;
    return std::make_shared<MatrixCache>(fileName, options);
  } catch (const std::exception& e) {
    if (logger) logger->warning(kModule, "cache " + fileName + " not available - " + e.what());
    return nullptr;
  }
}

std::string cacheKeyText(const std::vector<LatLon>& points, const std::string& travelmode,
                         const std::vector<std::int64_t>& sources, const std::vector<std::int64_t>& destinations,
                         const std::optional<std::string>& graphDate) {
  base::Json coordinates = base::Json::array();
  for (const LatLon& p : points)
    coordinates.push_back(base::Json::array({base::roundHalfEven(p.lat, 6), base::roundHalfEven(p.lon, 6)}));
  base::Json key = base::Json::object();
  key["coordinates"] = std::move(coordinates);
  key["travelmode"] = travelmode;
  key["sources"] = sources;
  key["destinations"] = destinations;
  key["graphDate"] = graphDate ? base::Json(*graphDate) : base::Json();
  return base::writeCanonical(key, false);
}

std::string cacheKey(const std::vector<LatLon>& points, const std::string& travelmode,
                     const std::vector<std::int64_t>& sources, const std::vector<std::int64_t>& destinations,
                     const std::optional<std::string>& graphDate) {
  return base::sha256Hex(cacheKeyText(points, travelmode, sources, destinations, graphDate));
}

}  // namespace carvantaCore
