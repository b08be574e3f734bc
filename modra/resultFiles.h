#pragma once
// The messages file (.mmsg) and the solution file (.msol) in the line layouts the
// client reads: XML-like, one item per line, attributes in a fixed order, texts
// escaped and without line breaks.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "modra/message.h"

namespace modra {

struct MessagesFile {
  std::string instanceName;
  std::string generalStatus;  // "normal", "warning" or "error"
  std::string message;
  std::string version;
  std::vector<Message> messages;
};

struct SolElement {
  std::size_t idx = 0;
  std::string name;
  char type = 'C';
  double activity = 0;
  double lowerBound = 0;
  double upperBound = 0;
  std::optional<double> marginal;  // none: written "-"
};

struct SolutionEntry {
  std::string status;  // plain word: no character that needs escaping
  double value = 0;
  std::vector<SolElement> variables;
  std::vector<SolElement> constraints;
};

struct SolutionFile {
  std::string instanceName;
  std::size_t nrOfVariables = 0;
  std::size_t nrOfConstraints = 0;
  std::string objectiveName;
  std::string objectiveSense;  // "minimize" or "maximize"
  std::string solverName;
  std::string solverMsg;
  std::string varDisplayOptions;
  std::string conDisplayOptions;
  std::optional<SolutionEntry> solution;  // none: nrOfSolutions 0
};

std::string messagesText(const MessagesFile& file);
std::string solutionText(const SolutionFile& file);

// Element text: & < > escaped; attribute value: & < > " escaped. Line breaks of
// every kind become blanks.
std::string escapeText(std::string_view text);
std::string escapeAttribute(std::string_view text);

// Written through a temporary name and a rename; throws std::runtime_error.
void writeResultFile(const std::filesystem::path& path, const std::string& text);

}  // namespace modra
