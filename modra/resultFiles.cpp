/*
 * Builds the messages file and the solution file as text, appending line by line to one string.
 * Texts from the given structs pass through element or attr, which escape them and turn line
 * breaks into blanks, so one item stays on one line. Building the text and writing it are separate
 * steps: messagesText and solutionText touch no file, and writeResultFile stores what they return.
 */
#include "modra/resultFiles.h"

#include <cmath>

#include "base/json.h"
#include "base/paths.h"

namespace modra {

namespace {

// Replaces every line boundary the readers split at (LF, CR, VT, FF, FS, GS, RS,
// NEL, LINE and PARAGRAPH SEPARATOR) by a blank and escapes the given characters.
std::string escape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // char may be signed, and then a byte such as 0xc2 would be negative and match none of the
    // comparisons below.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r' || c == '\v' || c == '\f' || (c >= 0x1c && c <= 0x1e)) {
      // Each control character gives its own blank, so CR LF becomes two.
      out += ' ';
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      // NEL is two bytes in UTF-8, c2 85; both together give one blank, hence the extra step. A
      // lone c2 at the end of the text is copied as it is.
      out += ' ';
      ++i;
    } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
      out += ' ';
      // The separators are e2 80 a8 and e2 80 a9. All three bytes are compared, because other
      // characters, such as the en dash e2 80 93, begin the same way.
      i += 2;
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"' && attribute) {
      // Only an attribute value is enclosed in quotes, so element text keeps them.
      out += "&quot;";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Only the value is escaped; indent and name go out unchanged and must be plain markup text.
std::string element(const char* indent, const char* name, std::string_view value) {
  return std::string(indent) + "<" + name + ">" + escapeText(value) + "</" + name + ">\n";
}

// The leading blank lets calls be chained directly behind a tag name or another attribute.
std::string attr(const char* name, std::string_view value) {
  return std::string(" ") + name + "=\"" + escapeAttribute(value) + "\"";
}

std::string real(double v) { return base::formatReal(v); }

void solElement(std::string& out, const char* kind, const SolElement& e) {
  out += "\t\t<";
  out += kind;
  out += attr("idx", std::to_string(e.idx));
  out += attr("name", e.name);
  out += attr("type", std::string(1, e.type));
  out += attr("activity", real(e.activity));
  out += attr("lowerBound", real(e.lowerBound));
  out += attr("upperBound", real(e.upperBound));
  // A missing marginal and a NaN are both written as "-", so no "nan" reaches the reader.
  out += attr("marginal", e.marginal && !std::isnan(*e.marginal) ? real(*e.marginal) : "-");
  out += "/>\n";
}

}  // namespace

std::string escapeText(std::string_view text) { return escape(text, false); }
std::string escapeAttribute(std::string_view text) { return escape(text, true); }

std::string messagesText(const MessagesFile& f) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ModraMessages version=\"1.1\">\n\t<general>\n";
  out += element("\t\t", "instanceName", f.instanceName);
  out += element("\t\t", "generalStatus", f.generalStatus);
  out += element("\t\t", "message", f.message);
  out += element("\t\t", "modraVersion", f.version);
  out += "\t</general>\n";
  // Without messages the whole section is left out, not written with a count of 0.
  if (!f.messages.empty()) {
    out += "\t<messages numberOfMessages=\"" + std::to_string(f.messages.size()) + "\">\n";
    for (const Message& m : f.messages)
      out += "\t\t<message" + attr("type", m.type) + attr("module", m.module) + attr("location", m.location) +
             attr("description", m.description) + "/>\n";
    out += "\t</messages>\n";
  }
  out += "</ModraMessages>\n";
  return out;
}

std::string solutionText(const SolutionFile& f) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ModraSolutions version=\"1.1\">\n\t<general>\n";
  out += element("\t\t", "instanceName", f.instanceName);
  // The counts are taken from their own fields, not from the lengths of the lists written below.
  out += element("\t\t", "nrOfVariables", std::to_string(f.nrOfVariables));
  out += element("\t\t", "nrOfConstraints", std::to_string(f.nrOfConstraints));
  out += element("\t\t", "objectiveName", f.objectiveName);
  out += element("\t\t", "objectiveSense", f.objectiveSense);
  out += element("\t\t", "nrOfSolutions", f.solution ? "1" : "0");
  out += element("\t\t", "solverName", f.solverName);
  out += element("\t\t", "solverMsg", f.solverMsg);
  out += element("\t\t", "variablesDisplayOptions", f.varDisplayOptions);
  out += element("\t\t", "constraintsDisplayOptions", f.conDisplayOptions);
  out += "\t</general>\n";
  if (f.solution) {
    const SolutionEntry& s = *f.solution;
    // The index is fixed at 0, since a file holds at most one solution.
    out += "\t<solution" + attr("idx", "0") + attr("status", s.status) + attr("value", real(s.value)) + ">\n";
    for (const SolElement& v : s.variables) solElement(out, "variable", v);
    for (const SolElement& c : s.constraints) solElement(out, "constraint", c);
    out += "\t</solution>\n";
  }
  out += "</ModraSolutions>\n";
  return out;
}

void writeResultFile(const std::filesystem::path& path, const std::string& text) { base::writeFileAtomic(path, text); }

}  // namespace modra
