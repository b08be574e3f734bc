#include "carvantaCore/geo/rawMatrices.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <thread>

namespace carvantaCore {

namespace {

void readTable(const base::Json& table, const char* name, std::size_t rows, std::size_t cols,
               std::vector<double>& out) {
  auto misfit = [&] { throw std::runtime_error(std::string(name) + " do not form the expected table"); };
  if (!table.is_array() || table.size() != rows) misfit();
  out.resize(rows * cols);
  std::size_t k = 0;
  for (const base::Json& row : table) {
    if (!row.is_array() || row.size() != cols) misfit();
    for (const base::Json& v : row) {
      if (!v.is_number()) misfit();
      double d = v.get<double>();
      if (!std::isfinite(d)) misfit();
      out[k++] = d;
    }
  }
}

// The text of base::formatReal without its allocations (the tables are large).
void appendReal(std::string& out, double value) {
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const char* p = buf;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[24];
  int nDigits = 0;
  const char* e = p;
  while (*e != 'e') {
    if (*e != '.') digits[nDigits++] = *e;
    ++e;
  }
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
  if (exponent >= -4 && exponent < 16) {
    if (exponent >= 0) {
      int intLen = exponent + 1;
      if (nDigits <= intLen) {
        out.append(digits, static_cast<std::size_t>(nDigits));
        out.append(static_cast<std::size_t>(intLen - nDigits), '0');
        out += ".0";
      } else {
        out.append(digits, static_cast<std::size_t>(intLen));
        out += '.';
        out.append(digits + intLen, static_cast<std::size_t>(nDigits - intLen));
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, static_cast<std::size_t>(nDigits));
    }
    return;
  }
  out += digits[0];
  if (nDigits > 1) {
    out += '.';
    out.append(digits + 1, static_cast<std::size_t>(nDigits - 1));
  }
  out += exponent < 0 ? "e-" : "e+";
  int a = exponent < 0 ? -exponent : exponent;
  if (a < 10) out += '0';
  out += std::to_string(a);
}

void appendTable(std::string& out, const std::vector<double>& values, std::size_t rows, std::size_t cols) {
  out += '[';
  for (std::size_t r = 0; r < rows; ++r) {
    if (r) out += ',';
    out += '[';
    for (std::size_t c = 0; c < cols; ++c) {
      if (c) out += ',';
      appendReal(out, values[r * cols + c]);
    }
    out += ']';
  }
  out += ']';
}

// Reads one number of a table as std::from_chars does; gives the end of its text,
// or null. Most entries are short decimals (metres and seconds with two places):
// their digits as an integer (below 2^53) divided by a power of ten (exact up to
// 1e22) is one correctly rounded division, the very value from_chars gives, so
// only the other forms go the long way.
const char* readNumber(const char* p, const char* end, double& out) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* q = p;
  const bool negative = q < end && *q == '-';
  if (negative) ++q;
  const char* wholeStart = q;
  std::uint64_t digitsValue = 0;
  int digits = 0, fraction = 0;
  for (; q < end && *q >= '0' && *q <= '9'; ++q, ++digits)
    digitsValue = digitsValue * 10 + static_cast<unsigned>(*q - '0');
  const bool hasWhole = q > wholeStart;
  if (hasWhole && q < end && *q == '.') {
    for (++q; q < end && *q >= '0' && *q <= '9'; ++q, ++digits, ++fraction)
      digitsValue = digitsValue * 10 + static_cast<unsigned>(*q - '0');
  }
  if (hasWhole && digits <= 15 && !(q < end && (*q == 'e' || *q == 'E'))) {
    const double value = static_cast<double>(digitsValue) / kPowersOfTen[fraction];
    out = negative ? -value : value;
    return q;
  }
  auto [stop, ec] = std::from_chars(p, end, out);
  return ec == std::errc() ? stop : nullptr;
}

// Reads the record as our writer lays it out, straight into the tables, without
// a JSON tree of two million numbers. Gives up (returns false) at anything it does
// not expect; the caller then reads the text with the general JSON reader.
class FastRecordReader {
 public:
  FastRecordReader(std::string_view text, std::size_t rows, std::size_t cols) : s_(text), rows_(rows), cols_(cols) {}

  bool read(MatrixData& data, std::vector<std::pair<std::string, std::string_view>>& others) {
    blanks();
    if (!take('{')) return false;
    bool distances = false, durations = false;
    for (;;) {
      blanks();
      std::string_view key;
      if (!plainString(key)) return false;
      blanks();
      if (!take(':')) return false;
      blanks();
      if (key == "distances" || key == "durations") {
        bool& seen = key == "distances" ? distances : durations;
        // A repeated table goes the general way (one thread per table).
        if (seen || !laterTable(key == "distances" ? data.distances : data.durations)) return false;
        seen = true;
      } else {
        std::size_t start = i_;
        if (!skipValue(0)) return false;
        others.emplace_back(std::string(key), s_.substr(start, i_ - start));
      }
      blanks();
      if (take('}')) break;
      if (!take(',')) return false;
    }
    blanks();
    return i_ == s_.size() && distances && durations && joinTables();
  }

 private:
  // Large tables are read each on a thread of its own while the rest of the text
  // is read here. A table has no blanks and its numbers no brackets, so the first
  // "]]" after its start is its end; a text that is no table there is refused by
  // the table's own reader, as it would be when read in order.
  static constexpr std::size_t kThreadedTableSize = 100000;
  struct TableJob {
    std::string_view text;
    std::vector<double>* out = nullptr;
    bool ok = false;
    std::exception_ptr fault;
    std::jthread thread;
  };

  bool laterTable(std::vector<double>& out) {
    if (rows_ * cols_ < kThreadedTableSize || jobCount_ == std::size(jobs_)) return table(out);
    const std::size_t end = s_.find("]]", i_);
    if (end == std::string_view::npos) return false;
    TableJob& job = jobs_[jobCount_++];
    job.text = s_.substr(i_, end + 2 - i_);
    job.out = &out;
    i_ = end + 2;
    job.thread = std::jthread([this, &job] {
      try {
        job.ok = FastRecordReader(job.text, rows_, cols_).partedTable(*job.out);
      } catch (...) {
        job.fault = std::current_exception();
      }
    });
    return true;
  }
  bool joinTables() {
    bool ok = true;
    for (std::size_t j = 0; j < jobCount_; ++j) {
      jobs_[j].thread.join();
      if (jobs_[j].fault) std::rethrow_exception(jobs_[j].fault);
      ok = ok && jobs_[j].ok;
    }
    return ok;
  }

  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  bool take(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool plainString(std::string_view& out) {
    if (!take('"')) return false;
    std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] != '"') {
      if (s_[i_] == '\\') return false;
      ++i_;
    }
    if (i_ >= s_.size()) return false;
    out = s_.substr(start, i_ - start);
    ++i_;
    return true;
  }
  bool table(std::vector<double>& out) {
    out.resize(rows_ * cols_);
    return take('[') && tableRows(out.data(), rows_) && take(']');
  }
  // Rows of a table, separated by commas, into out.
  bool tableRows(double* out, std::size_t rows) {
    for (std::size_t r = 0; r < rows; ++r) {
      if (r && !take(',')) return false;
      if (!take('[')) return false;
      for (std::size_t c = 0; c < cols_; ++c) {
        if (c && !take(',')) return false;
        double v = 0;
        const char* end = readNumber(s_.data() + i_, s_.data() + s_.size(), v);
        if (!end || !std::isfinite(v)) return false;
        i_ = static_cast<std::size_t>(end - s_.data());
        *out++ = v;
      }
      if (!take(']')) return false;
    }
    return true;
  }
  // A whole table (its text from "[[" to "]]") read in a few runs of rows, one
  // thread each. Every ']' of a sound table ends a row: the runs start after the
  // commas that follow the chosen rows' ends, and each run must be exactly rows.
  bool partedTable(std::vector<double>& out) const {
    constexpr std::size_t kParts = 4;
    if (rows_ < kParts) return FastRecordReader(s_, rows_, cols_).wholeTable(out);
    out.resize(rows_ * cols_);
    std::size_t start[kParts + 1], firstRow[kParts + 1];
    start[0] = 1;
    firstRow[0] = 0;
    std::size_t pos = 1, row = 0;
    for (std::size_t part = 1; part < kParts;) {
      const std::size_t close = s_.find(']', pos);
      if (close == std::string_view::npos) return false;
      pos = close + 1;
      if (++row < rows_ * part / kParts) continue;
      if (pos >= s_.size() || s_[pos] != ',') return false;
      start[part] = pos + 1;
      firstRow[part++] = row;
    }
    start[kParts] = s_.size();  // the last run ends before the table's ']'
    firstRow[kParts] = rows_;
    bool ok[kParts] = {};
    auto run = [&](std::size_t part) {
      const std::size_t length = start[part + 1] - 1 - start[part];
      FastRecordReader reader(s_.substr(start[part], length), rows_, cols_);
      ok[part] = reader.tableRows(out.data() + firstRow[part] * cols_, firstRow[part + 1] - firstRow[part]) &&
                 reader.i_ == length;
    };
    {
      std::jthread others[kParts - 1];
      for (std::size_t part = 1; part < kParts; ++part) others[part - 1] = std::jthread(run, part);
      run(0);
    }
    for (bool b : ok)
      if (!b) return false;
    return true;
  }
  bool wholeTable(std::vector<double>& out) { return table(out) && i_ == s_.size(); }
  // Skips one value of the other members (texts, null, small objects).
  bool skipValue(int depth) {
    if (depth > 64 || i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '"') {
      for (++i_; i_ < s_.size(); ++i_) {
        if (s_[i_] == '\\') {
          ++i_;
        } else if (s_[i_] == '"') {
          ++i_;
          return true;
        }
      }
      return false;
    }
    if (c == '{' || c == '[') {
      char close = c == '{' ? '}' : ']';
      ++i_;
      blanks();
      if (take(close)) return true;
      for (;;) {
        blanks();
        if (!skipValue(depth + 1)) return false;
        blanks();
        if (c == '{' && take(':')) {
          blanks();
          if (!skipValue(depth + 1)) return false;
          blanks();
        }
        if (take(close)) return true;
        if (!take(',')) return false;
      }
    }
    std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && s_[i_] != ']' && s_[i_] != ' ') ++i_;
    return i_ > start;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::size_t rows_, cols_;
  // Declared last: their threads end (are joined) before the rest is gone.
  TableJob jobs_[2];
  std::size_t jobCount_ = 0;
};

RawMatrices rawOfMembers(std::shared_ptr<const MatrixData> data, const base::Json& status,
                         const base::Json& fillFactors, const base::Json& osmDate) {
  if (!status.is_string()) throw std::runtime_error("cache entry has no status");
  if (!osmDate.is_null() && !osmDate.is_string()) throw std::runtime_error("cache entry has a wrong osmDate");
  RawMatrices raw;
  raw.data = std::move(data);
  raw.source = "cache";
  raw.status = status.get<std::string>();
  raw.fillFactors = fillFactors;
  raw.osmDate = osmDate;
  return raw;
}

}  // namespace

std::shared_ptr<const MatrixData> matrixDataOf(const base::Json& distances, const base::Json& durations,
                                               std::size_t rows, std::size_t cols) {
  auto data = std::make_shared<MatrixData>();
  data->rows = rows;
  data->cols = cols;
  readTable(distances, "distances", rows, cols, data->distances);
  readTable(durations, "durations", rows, cols, data->durations);
  return data;
}

std::string cacheText(const RawMatrices& raw) {
  const MatrixData& d = *raw.data;
  std::string out;
  out.reserve(d.distances.size() * 20 + 200);
  out += "{\"distances\":";
  appendTable(out, d.distances, d.rows, d.cols);
  out += ",\"durations\":";
  appendTable(out, d.durations, d.rows, d.cols);
  out += ",\"status\":" + base::writeCanonical(raw.status, false);
  out += ",\"fillFactors\":" + base::writeCanonical(raw.fillFactors, false);
  out += ",\"osmDate\":" + base::writeCanonical(raw.osmDate, false);
  out += '}';
  return out;
}

RawMatrices fromCacheText(std::string_view text, std::size_t rows, std::size_t cols) {
  auto fast = std::make_shared<MatrixData>();
  fast->rows = rows;
  fast->cols = cols;
  std::vector<std::pair<std::string, std::string_view>> others;
  if (FastRecordReader(text, rows, cols).read(*fast, others)) {
    base::Json status, fillFactors, osmDate;
    for (const auto& [key, value] : others) {
      if (key == "status") status = base::parseJson(value);
      if (key == "fillFactors") fillFactors = base::parseJson(value);
      if (key == "osmDate") osmDate = base::parseJson(value);
    }
    return rawOfMembers(std::move(fast), status, fillFactors, osmDate);
  }
  base::Json value = base::parseJson(text);
  if (!value.is_object()) throw std::runtime_error("cache entry is not a JSON object");
  return rawOfMembers(
      matrixDataOf(value.value("distances", base::Json()), value.value("durations", base::Json()), rows, cols),
      value.value("status", base::Json()), value.value("fillFactors", base::Json()),
      value.value("osmDate", base::Json()));
}

}  // namespace carvantaCore
