/*
 * Turns XML-RPC values into XML text and back, and sends calls over HTTP. The encoders build a
 * pugixml document, let writeValue recurse through the value and print the tree; the decoders
 * parse the text, check the outer elements and let readValue rebuild the value. XmlRpcProxy::call
 * joins the two halves: it encodes the call, posts it and decodes the body of the answer.
 * Malformed input is reported by throwing XmlRpcError, and a fault answer by its subclass
 * XmlRpcFault, so a handler that tells them apart must catch the fault first.
 */
#include "pyModra/xmlRpc.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <pugixml.hpp>
#include <sstream>

#include "base/httpClient.h"

namespace pyModra {

namespace {

const char* const kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters of six bits each, and a rest of one or two bytes is filled up
// with '='. For "ab" the rest gives v = 0x616200, whose six-bit groups 24, 22 and 8 are "YWI", so
// the result is "YWI=".
std::string base64Encode(const std::string& in) {
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size rather than i < size - 2, which would wrap around for inputs shorter
  // than two bytes.
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += kB64[v & 63];
  }
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Collects six bits per character and gives out a byte as soon as eight are there. "YWI=" brings
// 18 bits: 'a' leaves after the second character, 'b' after the third, and the two bits left over
// are dropped. White space is skipped because writers may break the text into lines.
std::string base64Decode(std::string_view in) {
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  bool padding = false;
  for (const char c : in) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    // The length 64 leaves the terminating NUL out of the search, so a NUL in the input is not
    // taken for a digit. Once a '=' was seen, a further digit is refused as well.
    const char* at = std::char_traits<char>::find(kB64, 64, c);
    if (at == nullptr || padding) throw XmlRpcError("an XML-RPC base64 value is not base64");
    // Old bits may run out at the top of acc: they were given out already, and unsigned arithmetic
    // just drops them.
    acc = (acc << 6) | static_cast<unsigned>(at - kB64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// to_chars without a precision writes the shortest text that reads back as the same double,
// whatever the locale. Infinity and NaN are refused first because it would write them as words.
std::string doubleText(double v) {
  if (!std::isfinite(v)) throw XmlRpcError("XML-RPC has no form for a number that is not finite");
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) throw XmlRpcError("a number cannot be written");
  return std::string(buf, end);
}

// Appends a <value> with its type element to parent. The outermost value has depth 0 and each
// array or struct adds one, so a value at depth 64 is still written and one at 65 is refused, the
// same limit as in readValue.
void writeValue(pugi::xml_node parent, const XmlRpcValue& value, int depth) {
  if (depth > kXmlRpcMaxDepth) throw XmlRpcError("an XML-RPC value is nested too deeply");
  pugi::xml_node node = parent.append_child("value");
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, XmlRpcNil>) {
          node.append_child("nil");
        } else if constexpr (std::is_same_v<T, bool>) {
          node.append_child("boolean").text().set(v ? "1" : "0");
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          // Numbers that fit 32 bits go out as <int>, which is in the base standard; larger ones
          // need the <i8> extension. So 2147483647 is an <int> and 2147483648 an <i8>.
          const bool small =
              v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
          node.append_child(small ? "int" : "i8").text().set(std::to_string(v).c_str());
        } else if constexpr (std::is_same_v<T, double>) {
          node.append_child("double").text().set(doubleText(v).c_str());
        } else if constexpr (std::is_same_v<T, std::string>) {
          node.append_child("string").text().set(v.c_str());
        } else if constexpr (std::is_same_v<T, XmlRpcDateTime>) {
          node.append_child("dateTime.iso8601").text().set(v.iso8601.c_str());
        } else if constexpr (std::is_same_v<T, XmlRpcBase64>) {
          node.append_child("base64").text().set(base64Encode(v.bytes).c_str());
        } else if constexpr (std::is_same_v<T, XmlRpcArray>) {
          pugi::xml_node data = node.append_child("array").append_child("data");
          for (const XmlRpcValue& item : v) writeValue(data, item, depth + 1);
        } else {
          // XmlRpcStruct is the one kind left for this branch; a kind added to the variant needs a
          // branch of its own above. Members are written in the order they are stored.
          pugi::xml_node st = node.append_child("struct");
          for (const auto& [name, item] : v) {
            pugi::xml_node member = st.append_child("member");
            member.append_child("name").text().set(name.c_str());
            writeValue(member, item, depth + 1);
          }
        }
      },
      value.variant());
}

std::string documentText(const pugi::xml_document& doc) {
  std::ostringstream out;
  // The raw format puts no indentation or line breaks between the elements.
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

pugi::xml_document newDocument() {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  return doc;
}

// The only element child of node (text between elements is passed over);
// XmlRpcError when there is none or more than one.
pugi::xml_node onlyElement(pugi::xml_node node, const char* what) {
  pugi::xml_node found;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    if (found) throw XmlRpcError(std::string("an XML-RPC ") + what + " holds more than one element");
    // The loop goes on after the first element, since only that way a second one is noticed.
    found = child;
  }
  if (!found) throw XmlRpcError(std::string("an XML-RPC ") + what + " is empty");
  return found;
}

// Unlike onlyElement this takes the first child of that name and passes over other children.
pugi::xml_node child(pugi::xml_node node, const char* name, const char* what) {
  pugi::xml_node c = node.child(name);
  if (!c) throw XmlRpcError(std::string("an XML-RPC ") + what + " has no <" + name + ">");
  return c;
}

// Reads a whole decimal number between lo and hi, white space around it allowed. from_chars
// accepts neither leading blanks nor a plus sign, so both are taken off first: " +12 " becomes
// "12".
std::int64_t parseInt(std::string_view text, std::int64_t lo, std::int64_t hi) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  std::size_t end = text.find_last_not_of(" \t\r\n");
  if (start == std::string_view::npos) throw XmlRpcError("an XML-RPC integer is empty");
  text = text.substr(start, end - start + 1);
  if (text.front() == '+') text.remove_prefix(1);
  std::int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The pointer test refuses trailing text such as "1x". The range test is needed besides ec,
  // because 2147483648 parses well as 64 bits but is too large for an <int>.
  if (ec != std::errc() || ptr != text.data() + text.size() || v < lo || v > hi) {
    throw XmlRpcError("an XML-RPC integer is no integer of its size");
  }
  return v;
}

double parseDouble(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  std::size_t end = text.find_last_not_of(" \t\r\n");
  if (start == std::string_view::npos) throw XmlRpcError("an XML-RPC double is empty");
  text = text.substr(start, end - start + 1);
  if (text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars accepts the words "nan" and "inf" without an error, so finiteness needs its own
  // test.
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) {
    throw XmlRpcError("an XML-RPC double is no finite number");
  }
  return v;
}

// Reads the content of a <value> element; checking that the element has that name is left to the
// callers. Text beside a type element, such as line breaks, is passed over.
XmlRpcValue readValue(pugi::xml_node value, int depth) {
  if (depth > kXmlRpcMaxDepth) throw XmlRpcError("an XML-RPC value is nested too deeply");
  pugi::xml_node typed;
  for (pugi::xml_node c : value.children()) {
    if (c.type() != pugi::node_element) continue;
    if (typed) throw XmlRpcError("an XML-RPC value holds more than one element");
    typed = c;
  }
  // A value without a type element is a string.
  if (!typed) return XmlRpcValue(std::string(value.text().get()));
  const std::string_view kind = typed.name();
  // A view into the parsed document, so whatever is returned must own a copy of it.
  const std::string_view text = typed.text().get();
  if (kind == "string") return XmlRpcValue(std::string(text));
  if (kind == "int" || kind == "i4") {
    return XmlRpcValue(
        parseInt(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  }
  if (kind == "i8") {
    return XmlRpcValue(
        parseInt(text, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
  }
  // Only 0 and 1 pass the range; "2" and "true" are both refused.
  if (kind == "boolean") return XmlRpcValue(parseInt(text, 0, 1) == 1);
  if (kind == "double") return XmlRpcValue(parseDouble(text));
  if (kind == "dateTime.iso8601") return XmlRpcValue(XmlRpcDateTime{std::string(text)});
  if (kind == "base64") return XmlRpcValue(XmlRpcBase64{base64Decode(text)});
  if (kind == "nil") return XmlRpcValue();
  if (kind == "array") {
    XmlRpcArray items;
    for (pugi::xml_node item : child(typed, "data", "array").children()) {
      if (item.type() != pugi::node_element) continue;
      if (std::string_view(item.name()) != "value")
        throw XmlRpcError("an XML-RPC array holds something else than values");
      items.push_back(readValue(item, depth + 1));
    }
    return XmlRpcValue(std::move(items));
  }
  if (kind == "struct") {
    XmlRpcStruct members;
    // Members are kept in document order, and a repeated name stays in the list as a second entry.
    for (pugi::xml_node member : typed.children()) {
      if (member.type() != pugi::node_element) continue;
      if (std::string_view(member.name()) != "member")
        throw XmlRpcError("an XML-RPC struct holds something else than members");
      members.emplace_back(child(member, "name", "member").text().get(),
                           readValue(child(member, "value", "member"), depth + 1));
    }
    return XmlRpcValue(std::move(members));
  }
  throw XmlRpcError("an XML-RPC value has the unknown type <" + std::string(kind) + ">");
}

// The encoding is fixed to UTF-8 whatever the XML declaration names. load_buffer works on its own
// copy, so the document does not depend on text staying alive.
pugi::xml_document parse(const std::string& text) {
  pugi::xml_document doc;
  // No DOCTYPE is read (parse_default leaves it out, so no entity of it is expanded).
  const pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) throw XmlRpcError(std::string("the text is no XML: ") + result.description());
  return doc;
}

// The first member of that name holding a string or an integer, as text. Other kinds are passed
// over and a missing member gives "", so an odd fault still reaches the caller as a fault.
std::string faultMember(const XmlRpcStruct& members, const char* name) {
  for (const auto& [key, value] : members) {
    if (key == name) {
      if (value.is<std::string>()) return value.asString();
      if (value.is<std::int64_t>()) return std::to_string(value.asInt());
    }
  }
  return {};
}

}  // namespace

std::int64_t XmlRpcValue::asInt() const {
  // A boolean is a kind of its own in the variant and does not count as an integer.
  if (const auto* v = std::get_if<std::int64_t>(&value_)) return *v;
  throw XmlRpcError("an XML-RPC value is no integer");
}

const std::string& XmlRpcValue::asString() const {
  if (const auto* v = std::get_if<std::string>(&value_)) return *v;
  throw XmlRpcError("an XML-RPC value is no string");
}

const XmlRpcArray& XmlRpcValue::asArray() const {
  if (const auto* v = std::get_if<XmlRpcArray>(&value_)) return *v;
  throw XmlRpcError("an XML-RPC value is no array");
}

const XmlRpcValue& XmlRpcValue::at(std::size_t i) const {
  // Throws for a value that is no array, before the index is looked at.
  const XmlRpcArray& items = asArray();
  if (i >= items.size()) throw XmlRpcError("an XML-RPC answer has no element " + std::to_string(i));
  return items[i];
}

// The message for what() combines both parts, while the members keep them apart for callers that
// act on the code.
XmlRpcFault::XmlRpcFault(std::int64_t code, const std::string& faultString)
    : XmlRpcError("XML-RPC fault " + std::to_string(code) + ": " + faultString),
      code_(code),
      faultString_(faultString) {}

std::string encodeCall(const std::string& method, const XmlRpcArray& params) {
  pugi::xml_document doc = newDocument();
  pugi::xml_node call = doc.append_child("methodCall");
  call.append_child("methodName").text().set(method.c_str());
  pugi::xml_node list = call.append_child("params");
  // Each argument gets its own <param>; with no arguments an empty <params> is still written.
  for (const XmlRpcValue& p : params) writeValue(list.append_child("param"), p, 0);
  return documentText(doc);
}

std::string encodeResponse(const XmlRpcValue& value) {
  pugi::xml_document doc = newDocument();
  writeValue(doc.append_child("methodResponse").append_child("params").append_child("param"), value, 0);
  return documentText(doc);
}

// A fault is an ordinary struct value placed directly under <fault>, without <params> or <param>
// around it. decodeResponse looks for these two member names.
std::string encodeFault(std::int64_t code, const std::string& faultString) {
  pugi::xml_document doc = newDocument();
  writeValue(doc.append_child("methodResponse").append_child("fault"),
             XmlRpcValue(XmlRpcStruct{{"faultCode", XmlRpcValue(code)}, {"faultString", XmlRpcValue(faultString)}}), 0);
  return documentText(doc);
}

XmlRpcCall decodeCall(const std::string& text) {
  const pugi::xml_document doc = parse(text);
  const pugi::xml_node root = onlyElement(doc, "document");
  if (std::string_view(root.name()) != "methodCall") throw XmlRpcError("the text is no XML-RPC call");
  XmlRpcCall call;
  call.method = child(root, "methodName", "call").text().get();
  if (call.method.empty()) throw XmlRpcError("an XML-RPC call names no method");
  // <params> may be absent: pugixml then gives an empty node, whose children are an empty range,
  // and the call has no parameters.
  for (pugi::xml_node param : root.child("params").children("param")) {
    call.params.push_back(readValue(child(param, "value", "param"), 0));
  }
  return call;
}

XmlRpcValue decodeResponse(const std::string& text) {
  const pugi::xml_document doc = parse(text);
  const pugi::xml_node root = onlyElement(doc, "document");
  if (std::string_view(root.name()) != "methodResponse") throw XmlRpcError("the text is no XML-RPC answer");
  const pugi::xml_node body = onlyElement(root, "answer");
  if (std::string_view(body.name()) == "fault") {
    const XmlRpcValue fault = readValue(child(body, "value", "fault"), 0);
    // Tested before std::get, which would otherwise throw std::bad_variant_access instead of an
    // XmlRpcError.
    if (!fault.is<XmlRpcStruct>()) throw XmlRpcError("an XML-RPC fault is no struct");
    const auto& members = std::get<XmlRpcStruct>(fault.variant());
    // A fault without an integer faultCode is reported with code 0.
    std::int64_t code = 0;
    for (const auto& [key, value] : members) {
      if (key == "faultCode" && value.is<std::int64_t>()) code = value.asInt();
    }
    throw XmlRpcFault(code, faultMember(members, "faultString"));
  }
  if (std::string_view(body.name()) != "params") throw XmlRpcError("an XML-RPC answer has neither params nor fault");
  const pugi::xml_node param = onlyElement(body, "answer's params");
  if (std::string_view(param.name()) != "param") throw XmlRpcError("an XML-RPC answer holds no param");
  return readValue(child(param, "value", "param"), 0);
}

XmlRpcProxy::XmlRpcProxy(std::string url, XmlRpcSettings settings) : url_(std::move(url)), settings_(settings) {
  // The checks read url_, because url has been moved from by now.
  const auto scheme = url_.find("://");
  const std::string name = scheme == std::string::npos ? "" : url_.substr(0, scheme);
  const bool known = name == "http" || name == "https";
  if (!known || url_.size() == scheme + 3 || url_[scheme + 3] == '/') {
    throw XmlRpcError("unsupported XML-RPC address: " + url_);
  }
}

XmlRpcValue XmlRpcProxy::call(const std::string& method, const XmlRpcArray& params) const {
  // Looked at before the request is built, so a refused call never reaches the server.
  for (const XmlRpcValue& p : params) {
    if (p.isNil()) throw XmlRpcError("an argument without value cannot be sent to " + method);
  }
  base::HttpRequest request;
  request.method = "POST";
  request.url = url_;
  request.body = encodeCall(method, params);
  request.headers = {{"Content-Type", "text/xml"}, {"User-Agent", "pyModra"}};
  request.connectTimeout = settings_.connectTimeout;
  request.readTimeout = settings_.idleTimeout;
  request.maxBytes = settings_.maxAnswerBytes;
  // A redirect therefore comes back as its own 3xx status and fails the test for 200 below.
  request.followRedirects = false;
  base::HttpResponse response;
  try {
    response = base::sendRequest(request);
  } catch (const base::HttpError& e) {
    throw XmlRpcError(std::string("XML-RPC call ") + method + " to " + url_ + " failed: " + e.what());
  }
  if (response.status != 200) {
    throw XmlRpcError(std::string("XML-RPC call ") + method + " to " + url_ + " answered HTTP status " +
                      std::to_string(response.status));
  }
  return decodeResponse(response.body);
}

}  // namespace pyModra
