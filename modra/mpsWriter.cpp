/*
 * Writes a Problem as free-format MPS text, section by section from ROWS to BOUNDS. The one
 * function write does the formatting and sends its pieces through Out, so the string and the file
 * get the same text. Free rows are skipped in each section that deals with rows, but the others
 * keep their index in Problem::rows, which leaves gaps in the R numbers.
 */
#include "modra/mpsWriter.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace modra {

namespace {

class Out {
 public:
  virtual ~Out() = default;
  virtual void put(std::string_view text) = 0;
};

class StringOut : public Out {
 public:
  void put(std::string_view text) override { text_ += text; }
  std::string text_;
};

class FileOut : public Out {
 public:
  explicit FileOut(const std::filesystem::path& path) : path_(path), file_(std::fopen(path.c_str(), "w")) {
    if (!file_) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
  }
  ~FileOut() override {
    // The file is still open here when an exception left writeMps before close; a failure of
    // fclose then goes unreported.
    if (file_) std::fclose(file_);
  }
  FileOut(const FileOut&) = delete;
  FileOut& operator=(const FileOut&) = delete;
  void put(std::string_view text) override {
    // A short write is only noted here; close turns it into an exception.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
  }
  void close() {
    // fclose writes out what is still buffered, so a full disk may show up only at this point.
    bool bad = failed_ || std::fclose(file_) != 0;
    file_ = nullptr;
    if (bad) throw std::runtime_error("cannot write " + path_.string());
  }

 private:
  std::filesystem::path path_;
  std::FILE* file_;
  bool failed_ = false;
};

// Without a format argument to_chars gives the shortest text that reads back as the same double,
// whatever the locale: 0.1 becomes "0.1", 4.0 becomes "4". The longest such text has 24
// characters, so the buffer suffices and ec needs no check.
std::string number(double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

void write(const Problem& p, bool relax, int objectiveExponent, Out& out) {
  const double sign = p.maximize ? -1.0 : 1.0;
  // "FREE" on the NAME card: fields are split at blanks, never read by column.
  out.put("NAME PROBLEM FREE\nROWS\n N OBJ\n");
  // Free rows other than the objective constrain nothing and are left out; the
  // caller computes their activities.
  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    const char* type = "N";
    switch (p.rows[i].type) {
      // The continue belongs to the loop over the rows, not to the switch.
      case RowType::Free: continue;
      case RowType::Lower: type = "G"; break;
      case RowType::Upper: type = "L"; break;
      // A double row is a G row with its lower bound as right-hand side; RANGES adds the width. 1
      // <= r <= 5 gives G, RHS 1 and RNG 4.
      case RowType::Double: type = "G"; break;
      case RowType::Fixed: type = "E"; break;
    }
    out.put(std::string(" ") + type + " R" + std::to_string(i) + "\n");
  }
  out.put("COLUMNS\n");
  bool inInteger = false;
  std::string line;
  for (std::size_t j = 0; j < p.columns.size(); ++j) {
    const Column& c = p.columns[j];
    bool integer = !relax && c.type != 'C';
    // Markers are written only where the kind changes, so neighbouring integer columns share one
    // pair.
    if (integer != inInteger) {
      out.put(integer ? " MARKER 'MARKER' 'INTORG'\n" : " MARKER 'MARKER' 'INTEND'\n");
      inInteger = integer;
    }
    const std::string name = " C" + std::to_string(j);
    // Stays false also for a column whose entries all lie in free rows.
    bool any = false;
    if (c.cost != 0) {
      // ldexp scales by a power of two: cost 3 with exponent 2 in a maximisation is written as
      // -12.
      out.put(name + " OBJ " + number(sign * std::ldexp(c.cost, objectiveExponent)) + "\n");
      any = true;
    }
    for (std::size_t k = p.columnStart[j]; k < p.columnStart[j + 1]; ++k) {
      // Free rows were not declared under ROWS, so an entry here would name an unknown row.
      if (p.rows[static_cast<std::size_t>(p.rowIndex[k])].type == RowType::Free) continue;
      line = name + " R" + std::to_string(p.rowIndex[k]) + " " + number(p.value[k]) + "\n";
      out.put(line);
      any = true;
    }
    // A column without entries must still be declared.
    if (!any) out.put(name + " OBJ 0\n");
  }
  // Closes the group when the last column is an integer one.
  if (inInteger) out.put(" MARKER 'MARKER' 'INTEND'\n");
  out.put("RHS\n");
  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    const Row& r = p.rows[i];
    double rhs = 0;
    switch (r.type) {
      case RowType::Free: continue;
      case RowType::Lower:
      case RowType::Double:
      case RowType::Fixed: rhs = r.lower; break;
      case RowType::Upper: rhs = r.upper; break;
    }
    // A right-hand side that is not given counts as zero in MPS.
    if (rhs != 0) out.put(" RHS R" + std::to_string(i) + " " + number(rhs) + "\n");
  }
  bool rangesOpen = false;
  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    const Row& r = p.rows[i];
    if (r.type != RowType::Double) continue;
    if (!rangesOpen) out.put("RANGES\n");
    rangesOpen = true;
    out.put(" RNG R" + std::to_string(i) + " " + number(r.upper - r.lower) + "\n");
  }
  out.put("BOUNDS\n");
  for (std::size_t j = 0; j < p.columns.size(); ++j) {
    const Column& c = p.columns[j];
    const std::string name = " BND C" + std::to_string(j);
    const bool freeLower = c.lower == -kInfinity, freeUpper = c.upper == kInfinity;
    if (!freeLower && !freeUpper && c.lower == c.upper) {
      out.put(" FX" + name + " " + number(c.lower) + "\n");
      continue;
    }
    if (freeLower && freeUpper) {
      out.put(" FR" + name + "\n");
      continue;
    }
    // Integer columns get both bounds explicitly: some readers give them 0..1 by default.
    if (freeLower) {
      out.put(" MI" + name + "\n");
    } else if (c.lower != 0 || (!relax && c.type != 'C')) {
      // For a continuous column a lower bound of 0 is the MPS default and is left out.
      out.put(" LO" + name + " " + number(c.lower) + "\n");
    }
    if (freeUpper) {
      if (!relax && c.type != 'C') out.put(" PL" + name + "\n");
    } else {
      out.put(" UP" + name + " " + number(c.upper) + "\n");
    }
  }
  out.put("ENDATA\n");
}

}  // namespace

std::string mpsText(const Problem& problem, bool relax, int objectiveExponent) {
  StringOut out;
  write(problem, relax, objectiveExponent, out);
  // text_ is a member, not a local variable, so without the move the whole text would be copied.
  return std::move(out.text_);
}

void writeMps(const Problem& problem, bool relax, const std::filesystem::path& path, int objectiveExponent) {
  FileOut out(path);
  write(problem, relax, objectiveExponent, out);
  // Must be called: write errors are reported here and not by the destructor.
  out.close();
}

}  // namespace modra
