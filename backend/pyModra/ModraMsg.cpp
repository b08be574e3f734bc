/*
 * Turns the text of a messages file into a run status, a few general fields and a list of
 * messages, and writes the same layout back. A read picks its source, lets resultFile check the
 * two header lines, then walks the remaining lines with two section flags that decide how a line
 * is taken. Entities are decoded on the way in and escaped again on the way out, so the members
 * hold plain characters. The status is kept as the word that was read and is mapped to a code at
 * each modraStatus call.
 */
#include "pyModra/ModraMsg.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "base/errors.h"
#include "pyModra/ModraDefs.h"
#include "pyModra/ModraException.h"
#include "pyModra/htmlEntities.h"
#include "pyModra/lineMatch.h"
#include "pyModra/resultFile.h"
#include "pyModra/textTools.h"

namespace pyModra {

namespace {

// The words are matched exactly: "Normal" or " normal" is not found here, and modraStatus then
// answers MODRA_UNKNOWN.
const std::map<std::string, int, std::less<>> STATUS = {
    {"normal", MODRA_OK}, {"warning", MODRA_WARNINGS}, {"error", MODRA_FAILED}};

bool contains(std::string_view line, std::string_view piece) { return line.find(piece) != std::string_view::npos; }

}  // namespace

namespace detail {

// Works character by character on the input, so the ampersand of an entity just added is not
// escaped again: a<b&c becomes "a&lt;b&amp;c", with the quotes included.
std::string quoteAttr(const std::string& value) {
  std::string out = "\"";
  for (const char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

}  // namespace detail

ModraMessages::ModraMessages(std::optional<std::string> msgFile) : msgFile_(std::move(msgFile)) {}

int ModraMessages::modraStatus() const {
  const auto it = STATUS.find(modraStatus_);
  return it == STATUS.end() ? MODRA_UNKNOWN : it->second;
}

// A recorded file wins over msgStr. The general fields are overwritten one at a time as their
// lines come, so a field the new text lacks keeps its value from an earlier read.
void ModraMessages::readModraMessages(const std::optional<std::string>& msgStr) {
  if (!msgStr && !msgFile_) throw ModraException("Neither modraMessageFile nor modraMessageString defined");
  std::string source = "ModraMessages string";
  std::string content;
  if (msgFile_) {
    source = "ModraMessages file " + *msgFile_;
    if (!resultFile::isRegularFile(*msgFile_)) throw ModraException("MODRA failed.");
    content = resultFile::readText(*msgFile_, source);
  } else {
    content = *msgStr;
  }
  // The lines are views into content, which therefore has to stay alive and unchanged until the
  // loop is done.
  const std::vector<std::string_view> lines = resultFile::checkedLines(content, source, "<ModraMessages");

  MessageList list;
  bool general = false;
  bool messages = false;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // The order of these tests matters: "<messages" also contains "<message", so the section tag
    // has to be caught first. The closing bracket in "<general>" keeps a <generalStatus> line from
    // opening the section.
    if (contains(line, "<general>")) {
      general = true;
    } else if (contains(line, "</general>")) {
      general = false;
    } else if (contains(line, "<messages")) {
      messages = true;
    } else if (contains(line, "</messages")) {
      messages = false;
    } else if (general) {
      const auto element = lineMatch::findElement(line);
      if (!element) continue;
      // Decoded exactly once: a text written as &amp;amp; is kept as &amp;.
      std::string value = decodeHtml(element->text);
      if (element->name == "generalStatus") {
        modraStatus_ = std::move(value);
      } else if (element->name == "instanceName") {
        instance_ = text::lastPathComponent(value);
      } else if (element->name == "message") {
        modraMessage_ = std::move(value);
      } else if (element->name == "modraVersion") {
        modraVersion_ = std::move(value);
      }
    } else if (messages && contains(line, "<message")) {
      // The keys are views into the line. If a name occurs twice, the later value replaces the
      // earlier one; a name that is absent reads as an empty string below.
      std::map<std::string_view, std::string> attributes;
      for (const auto& [name, value] : lineMatch::findAttributes(line)) attributes[name] = decodeHtml(value);
      const auto attribute = [&](std::string_view name) {
        const auto it = attributes.find(name);
        return it == attributes.end() ? std::string() : it->second;
      };
      auto msg = std::make_shared<ModraMsg>();
      msg->setType(attribute("type"));
      msg->setModule(attribute("module"));
      msg->setLocation(text::lastPathComponent(attribute("location")));
      msg->setDescription(attribute("description"));
      list.push_back(std::move(msg));
    }
  }
  // The list is replaced as a whole at the end, so an exception on the way leaves the previous
  // list in place.
  modraMessageList_ = std::move(list);
}

void ModraMessages::writeModraMessages(const std::string& fileName) const {
  if (!resultFile::writeText(fileName, text())) throw ModraException("IO error for ModraMessage file " + fileName);
}

// Without messages the whole <messages> section is left out, not written with a count of 0.
std::string ModraMessages::text() const {
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<ModraMessages version=\"1.1\">\n";
  out += "\t<general>\n";
  out += "\t\t<instanceName>" + text::escapeMarkup(instance_) + "</instanceName>\n";
  out += "\t\t<generalStatus>" + text::escapeMarkup(modraStatus_) + "</generalStatus>\n";
  out += "\t\t<message>" + text::escapeMarkup(modraMessage_) + "</message>\n";
  out += "\t\t<modraVersion>" + text::escapeMarkup(modraVersion_) + "</modraVersion>\n";
  out += "\t</general>\n";
  if (!modraMessageList_.empty()) {
    out += "\t<messages numberOfMessages=\"" + std::to_string(modraMessageList_.size()) + "\">\n";
    for (const auto& m : modraMessageList_) {
      out += "\t\t<message type=" + detail::quoteAttr(m->type()) + " module=" + detail::quoteAttr(m->module()) +
             " location=" + detail::quoteAttr(m->location()) + " description=" + detail::quoteAttr(m->description()) +
             "/>\n";
    }
    out += "\t</messages>\n";
  }
  out += "</ModraMessages>\n";
  return out;
}

}  // namespace pyModra
