// The reader of XML-RPC answers with any text: an answer value, a fault or an
// XmlRpcError, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pyModra/xmlRpc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const pyModra::XmlRpcValue value = pyModra::decodeResponse(text);
    // What was read can be written again.
    (void)pyModra::encodeResponse(value);
  } catch (const pyModra::XmlRpcError&) {
  }
  return 0;
}
