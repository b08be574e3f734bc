#include "pyModra/ModraException.h"

#include "pyModra/ModraMsg.h"
#include "pyModra/htmlEntities.h"
#include "pyModra/textTools.h"

namespace pyModra {

namespace {

// The status that a run without a solution is reported with where a caller
// turns the exception into an answer; the models catch it by type first.
constexpr int kModraStatus = 500;

std::string buildText(const std::string& raw, const std::optional<ModraException::MessageList>& msgList) {
  const std::string msg = text::toValidUtf8(raw);
  std::string out = msg.find("ERROR:") != std::string::npos ? msg : "ERROR: " + msg;
  if (msgList) {
    for (const auto& m : *msgList) {
      if (!m) continue;
      out += '\n';
      out += m->type() + " in module <" + m->module() + "> at location <" + m->location() + "> " +
             decodeHtml(m->description());
    }
  }
  return out;
}

}  // namespace

ModraException::ModraException(const std::string& msg, const std::optional<MessageList>& msgList)
    : ModraException(buildText(msg, msgList), 0) {}

ModraException::ModraException(std::string text, int)
    : base::StatusError(text, kModraStatus), msgStr_(std::move(text)) {}

}  // namespace pyModra
