#pragma once
// The messages file of a run (.mmsg): one message, and the reader and writer
// of all messages of a run with the run's general status.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pyModra {

// One message of a run: an error or a warning.
class ModraMsg {
 public:
  const std::string& type() const { return type_; }
  const std::string& module() const { return module_; }
  const std::string& location() const { return location_; }
  const std::string& description() const { return description_; }
  void setType(std::string type) { type_ = std::move(type); }
  void setModule(std::string mod) { module_ = std::move(mod); }
  void setLocation(std::string file) { location_ = std::move(file); }
  void setDescription(std::string msg) { description_ = std::move(msg); }

 private:
  std::string type_, module_, location_, description_;
};

// The messages and the run status of one run.
//
// The file is read line by line: the declaration on line 1, the root tag on
// line 2, then a <general> section of one element per line and a <messages>
// section of one <message .../> per line. Unknown lines are passed over.
class ModraMessages {
 public:
  using MessageList = std::vector<std::shared_ptr<ModraMsg>>;

  // msgFile: the file to read; none when the text comes as a string.
  explicit ModraMessages(std::optional<std::string> msgFile = std::nullopt);

  // MODRA_OK, MODRA_WARNINGS or MODRA_FAILED for "normal", "warning", "error";
  // MODRA_UNKNOWN for any other status and before a read.
  int modraStatus() const;
  // The messages of the last read in file order (a later read makes a new list).
  MessageList modraMessageList() const { return modraMessageList_; }
  const std::string& modraMessage() const { return modraMessage_; }

  // Reads the recorded file, or msgStr when there is no file.
  // Throws ModraException: "Neither modraMessageFile nor modraMessageString
  // defined", "MODRA failed." (no such file), "IO error for ...", "... - is not
  // a XML file!", "Cant't read ... - wrong file type!".
  void readModraMessages(const std::optional<std::string>& msgStr = std::nullopt);

  // Writes the messages file; ModraException "IO error for ModraMessage file "
  // + fileName when it cannot be written.
  void writeModraMessages(const std::string& fileName) const;
  // The text that writeModraMessages writes.
  std::string text() const;

 private:
  std::string modraStatus_, instance_, modraVersion_, modraMessage_;
  std::optional<std::string> msgFile_;
  MessageList modraMessageList_;
};

namespace detail {
// The attribute value in double quotes, & < > " replaced by their entities.
std::string quoteAttr(const std::string& value);
}  // namespace detail

}  // namespace pyModra
