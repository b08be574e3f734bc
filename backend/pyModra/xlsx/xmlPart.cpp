/*
 * Parses and serializes the XML parts of a package with pugixml, looks up names regardless of
 * their namespace prefix, and converts the _xHHHH_ escapes of spreadsheet texts. parsePart refuses
 * bad input with an XlsxError, so code working on its result can count on a root element.
 * localName and prefixOf split a qualified name at its colon: the first serves searching, the
 * second creates new elements with the prefix of their surroundings.
 */
#include "pyModra/xlsx/xmlPart.h"

#include <cstring>
#include <sstream>

#include "base/utf8.h"
#include "pyModra/xlsx/XlsxError.h"

namespace pyModra::xlsx {

namespace {

struct StringWriter : pugi::xml_writer {
  std::string out;
  // pugixml hands over the output in chunks, so each call appends.
  void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of an escape _xHHHH_ at s[pos], or -1.
int escapeAt(std::string_view s, std::size_t pos) {
  // An escape takes seven characters, and the length is tested before any of them is read.
  // "_x0041_" gives 0x41, which is 65; the x must be lower case, the digits may be either.
  if (pos + 7 > s.size() || s[pos] != '_' || s[pos + 1] != 'x' || s[pos + 6] != '_') return -1;
  int value = 0;
  for (std::size_t i = pos + 2; i < pos + 6; ++i) {
    const int h = hexValue(s[i]);
    if (h < 0) return -1;
    value = value * 16 + h;
  }
  return value;
}

void appendEscape(std::string& out, unsigned value) {
  static const char* const digits = "0123456789ABCDEF";
  out += "_x";
  // Takes four bits at a time from the highest down, so there are always four digits: 13 becomes
  // _x000D_.
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
  out += '_';
}

}  // namespace

void parsePart(pugi::xml_document& doc, const std::string& partName, const std::string& text) {
  // A DOCTYPE is kept as a node so that the check below can see it; pugixml would otherwise skip
  // it silently. The whitespace option keeps a text made of spaces alone, as in <t> </t>, but not
  // the indentation between elements.
  const unsigned options =
      pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_ws_pcdata_single;
  const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
  if (!result) {
    throw XlsxError("the part <" + partName + "> is no well-formed XML (" + result.description() + " at byte " +
                    std::to_string(result.offset) + ")");
  }
  for (const pugi::xml_node& node : doc.children()) {
    if (node.type() == pugi::node_doctype)
      throw XlsxError("the part <" + partName + "> has a DOCTYPE, which is refused");
  }
  if (!doc.document_element()) throw XlsxError("the part <" + partName + "> has no root element");
}

std::string partText(const pugi::xml_document& doc) {
  StringWriter writer;
  // A declaration that was parsed is a node of the document and is written with it; the flag stops
  // pugixml from adding one where there was none.
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return std::move(writer.out);
}

// The view points into the given name and lives no longer than that.
std::string_view localName(const char* qualifiedName) {
  const char* colon = std::strchr(qualifiedName, ':');
  return colon == nullptr ? std::string_view(qualifiedName) : std::string_view(colon + 1);
}

// The colon is part of the result, so prefixOf(node) + "sheet" is right both with a prefix
// ("x:sheet") and without one.
std::string prefixOf(const pugi::xml_node& node) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  return colon == nullptr ? std::string() : std::string(name, static_cast<std::size_t>(colon - name + 1));
}

pugi::xml_node childNamed(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && localName(child.name()) == local) return child;
  }
  return {};
}

pugi::xml_attribute relationshipAttribute(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos || name.substr(colon + 1) != local) continue;
    const std::string declaration = "xmlns:" + std::string(name.substr(0, colon));
    // Prefixes are resolved from the node outwards, and the nearest declaration decides. If it
    // names another namespace, the search for this attribute ends, since an outer declaration of
    // the same prefix is hidden.
    for (pugi::xml_node n = node; n; n = n.parent()) {
      const pugi::xml_attribute ns = n.attribute(declaration.c_str());
      if (ns) {
        if (std::strcmp(ns.value(), kRelationshipsNs) == 0 || std::strcmp(ns.value(), kStrictRelationshipsNs) == 0) {
          return a;
        }
        break;
      }
    }
  }
  return {};
}

std::string prefixFor(pugi::xml_node root, const std::string& uri) {
  for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    if (name.substr(0, 6) == "xmlns:" && uri == a.value()) return std::string(name.substr(6));
  }
  std::string prefix = "r";
  // Tries r, then r1, r2 and so on until a prefix is not yet declared on the root, so that no
  // existing declaration is duplicated.
  for (int i = 1; root.attribute(("xmlns:" + prefix).c_str()); ++i) prefix = "r" + std::to_string(i);
  root.append_attribute(("xmlns:" + prefix).c_str()) = uri.c_str();
  return prefix;
}

std::string decodeXstring(std::string_view s) {
  // Most texts hold no escape and are returned without the scan.
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const int value = escapeAt(s, i);
    if (value < 0) {
      out += s[i++];
      continue;
    }
    i += 7;
    char32_t codePoint = static_cast<char32_t>(value);
    // A surrogate pair written as two escapes.
    if (value >= 0xD800 && value <= 0xDBFF) {
      const int low = escapeAt(s, i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half gives ten bits: _xD83D__xDE00_ is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        // Half a pair on its own has no UTF-8 form and becomes U+FFFD.
        codePoint = 0x10000 + ((static_cast<char32_t>(value) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
        i += 7;
      } else {
        codePoint = 0xFFFD;
      }
    } else if (value >= 0xDC00 && value <= 0xDFFF) {
      codePoint = 0xFFFD;
    }
    base::appendUtf8(out, codePoint);
  }
  return out;
}

std::string encodeXstring(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // XML 1.0 forbids these control characters, except the carriage return, which a parser would
    // turn into a line feed. Tab and line feed can stand as they are.
    if (c < 0x20 && c != '\t' && c != '\n') {
      appendEscape(out, c);
    } else if (c == '_' && escapeAt(s, i) >= 0) {
      appendEscape(out, '_');
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace pyModra::xlsx
