#pragma once
// The failures of the legacy converter.
//
// SkipFile marks a file that is not taken (its format, or content that is not
// converted); the core answers it with 422 and convertDir lists it as skipped.
// Every other failure is a ConvertError of one kind, whose fixed type name
// convertDir writes in front of its text; the core answers them with 400.
#include <exception>
#include <stdexcept>
#include <string>

namespace carvantaCore::convertX {

class SkipFile : public std::runtime_error {
 public:
  explicit SkipFile(const std::string& message) : std::runtime_error(message), message_(message) {}
  // The whole text: what() ends at a NUL character of a file name.
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

class ConvertError : public std::runtime_error {
 public:
  enum class Kind {
    Lookup,      // a missing table, column, option, matrix entry or unknown option value
    Value,       // a value that cannot be read (a row of too many values, a text for a number, NUL bytes)
    Structure,   // a text that breaks the layout of the format (missing lines, a wrong row count)
    Validation,  // the scenario model refuses the result
    File,        // a file or folder that cannot be read, created or written
  };
  ConvertError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind), message_(message) {}
  Kind kind() const noexcept { return kind_; }
  // The whole text, as SkipFile's.
  const std::string& message() const noexcept { return message_; }

 private:
  Kind kind_;
  std::string message_;
};

// "LookupError", "ValueError", "StructureError", "ValidationError", "FileError".
const char* kindName(ConvertError::Kind kind);

// The type name of any failure as convertDir reports it: the kind name of a
// ConvertError, "FileError" for a file-system failure, "MemoryError" for an
// exhausted allocation, else "Error".
std::string errorTypeName(const std::exception& e);

[[noreturn]] void fail(ConvertError::Kind kind, const std::string& message);

}  // namespace carvantaCore::convertX
