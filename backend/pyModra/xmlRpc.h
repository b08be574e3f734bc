#pragma once
// XML-RPC: the values of the standard, the text of a call, an answer and a
// fault, and a proxy that sends calls to one server address over HTTP.
//
//   XmlRpcProxy server("http://127.0.0.1:8080/RPC2");
//   XmlRpcValue answer = server.call("knock", {XmlRpcValue("job-1")});
//   int status = answer.at(0).asInt();
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/errors.h"

namespace pyModra {

class XmlRpcValue;
using XmlRpcArray = std::vector<XmlRpcValue>;
using XmlRpcStruct = std::vector<std::pair<std::string, XmlRpcValue>>;

// The kinds whose text alone does not tell them apart from a string.
struct XmlRpcDateTime {
  std::string iso8601;  // as written, e.g. "20261231T16:20:00"
  bool operator==(const XmlRpcDateTime&) const = default;
};
struct XmlRpcBase64 {
  std::string bytes;  // decoded
  bool operator==(const XmlRpcBase64&) const = default;
};
struct XmlRpcNil {
  bool operator==(const XmlRpcNil&) const = default;
};

class XmlRpcValue {
 public:
  using Variant = std::variant<XmlRpcNil, bool, std::int64_t, double, std::string, XmlRpcDateTime, XmlRpcBase64,
                               XmlRpcArray, XmlRpcStruct>;

  XmlRpcValue() = default;
  XmlRpcValue(bool v) : value_(v) {}
  XmlRpcValue(int v) : value_(static_cast<std::int64_t>(v)) {}
  XmlRpcValue(std::int64_t v) : value_(v) {}
  XmlRpcValue(double v) : value_(v) {}
  XmlRpcValue(const char* v) : value_(std::string(v)) {}
  XmlRpcValue(std::string v) : value_(std::move(v)) {}
  XmlRpcValue(XmlRpcDateTime v) : value_(std::move(v)) {}
  XmlRpcValue(XmlRpcBase64 v) : value_(std::move(v)) {}
  XmlRpcValue(XmlRpcArray v) : value_(std::move(v)) {}
  XmlRpcValue(XmlRpcStruct v) : value_(std::move(v)) {}

  const Variant& variant() const { return value_; }
  bool isNil() const { return std::holds_alternative<XmlRpcNil>(value_); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value_);
  }

  // The value of the kind; XmlRpcError when it is another kind (an int for an
  // int or i4 or i8, a string for a string only).
  std::int64_t asInt() const;
  const std::string& asString() const;
  const XmlRpcArray& asArray() const;
  // Element i of an array; XmlRpcError when this is no array or too short.
  const XmlRpcValue& at(std::size_t i) const;

  bool operator==(const XmlRpcValue&) const = default;

 private:
  Variant value_;
};

// A text that is not the XML-RPC the reader expects, a value of the wrong kind,
// or a call that the proxy could not complete (connection, time-out, HTTP
// status, size). 502: the fault lies with the other side or the way there.
class XmlRpcError : public base::StatusError {
 public:
  explicit XmlRpcError(const std::string& message) : base::StatusError(message, 502) {}
};

// The server's fault answer.
class XmlRpcFault : public XmlRpcError {
 public:
  XmlRpcFault(std::int64_t code, const std::string& faultString);
  std::int64_t faultCode() const { return code_; }
  const std::string& faultString() const { return faultString_; }

 private:
  std::int64_t code_;
  std::string faultString_;
};

struct XmlRpcCall {
  std::string method;
  XmlRpcArray params;
};

// Deeper nesting of arrays and structs is refused by the readers.
inline constexpr int kXmlRpcMaxDepth = 64;

std::string encodeCall(const std::string& method, const XmlRpcArray& params);
std::string encodeResponse(const XmlRpcValue& value);
std::string encodeFault(std::int64_t code, const std::string& faultString);
// XmlRpcError for anything but a methodCall.
XmlRpcCall decodeCall(const std::string& text);
// The one parameter of a methodResponse; XmlRpcFault for a fault answer,
// XmlRpcError for anything else.
XmlRpcValue decodeResponse(const std::string& text);

// What a proxy allows a call. The client's protocol sets no time-out of its own,
// but a silent server must not hold a caller for ever: a call counts as failed
// after these limits, like any other transport failure.
inline constexpr std::chrono::milliseconds kXmlRpcConnectTimeout{10000};
inline constexpr std::chrono::milliseconds kXmlRpcIdleTimeout{300000};  // no data for that long
inline constexpr std::size_t kXmlRpcMaxAnswerBytes = 256u * 1024 * 1024;

struct XmlRpcSettings {
  std::chrono::milliseconds connectTimeout = kXmlRpcConnectTimeout;
  std::chrono::milliseconds idleTimeout = kXmlRpcIdleTimeout;
  std::size_t maxAnswerBytes = kXmlRpcMaxAnswerBytes;
};

// Calls methods of the server at one address: one HTTP POST per call, http
// and https only, no redirects followed.
class XmlRpcProxy {
 public:
  // XmlRpcError "unsupported XML-RPC address: <url>" for an address that is
  // not http:// or https:// with a host.
  explicit XmlRpcProxy(std::string url, XmlRpcSettings settings = {});

  const std::string& url() const { return url_; }

  // The answer value. Arguments without value are refused (XmlRpcError);
  // a fault answer is an XmlRpcFault; any failure of the way there, an HTTP
  // status other than 200 and a text that is no answer are XmlRpcErrors.
  XmlRpcValue call(const std::string& method, const XmlRpcArray& params) const;

 private:
  std::string url_;
  XmlRpcSettings settings_;
};

}  // namespace pyModra
